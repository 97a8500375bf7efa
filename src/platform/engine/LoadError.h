#pragma once

#include <string>

namespace engine {

// One error of a scene file, build.json or a template: FILE: JSON-POINTER: MESSAGE.
struct LoadError {
    std::string file;
    std::string pointer;
    std::string message;
    std::string ToString() const;
};

}  // namespace engine
