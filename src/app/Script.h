#pragma once

// The runner's script language: one command a line, read and checked whole before anything runs.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Reflection.h"

namespace app {

struct ScriptError : std::runtime_error {
    ScriptError(std::string file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), file(std::move(file)), line(line) {}
    std::string file;
    int line;
};

struct Command {
    int line = 0;
    std::string name;               // first word: wait, tap, expect, ...
    std::string verb;               // second word where the command has one: print text, key down, ...
    std::vector<std::string> args;  // the remaining tokens, unquoted
    double number = 0;              // wait, axis, touch X
    double number2 = 0, number3 = 0;
    int count = 0;                  // frames (a wait's too), touch id, mouse button, load index (-1 for a name)
    const engine::ClassInfo* cls = nullptr;
    const engine::FieldInfo* field = nullptr;  // print/expect field and static
    const engine::OpInfo* op = nullptr;        // call
    engine::json value;                        // call arguments (an array) or an expected value
};

struct Script {
    std::string file;
    std::vector<Command> commands;
    size_t topPrefs = 0;  // commands before the first one that is not a pref line
};

// Splits a line into tokens: blanks separate, a double-quoted token may hold blanks, \" and \\.
std::vector<std::string> Tokenize(const std::string& line, const std::string& file, int lineNo);
// fps turns each wait into its frame count, so a wait too long to count is refused here.
Script ParseScript(const std::string& text, const std::string& file, const engine::TypeRegistry& types, int fps = 60);

}  // namespace app
