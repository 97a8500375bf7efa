#pragma once

#include <string>

namespace engine {

class Engine;

// The application around the game: links to open, and quitting.
class Application {
   public:
    explicit Application(Engine& engine) : engine(engine) {}
    // Opens http and https links only; anything else is refused with a console line.
    void OpenURL(const std::string& url);
    void Quit();
    bool QuitRequested() const { return quit; }

   private:
    Engine& engine;
    bool quit = false;
};

}  // namespace engine
