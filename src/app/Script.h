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

struct CommandRow;

struct Command {
    int line = 0;
    const CommandRow* row = nullptr;  // its row of the command table, which also runs it
    std::string name;                 // first word: wait, tap, expect, ...
    std::string verb;                 // second word where the command has one: print text, key down, ...
    std::vector<std::string> args;    // the remaining tokens, unquoted
    double number = 0;                // wait, axis, touch X
    double number2 = 0, number3 = 0;
    int count = 0;  // frames (a wait's too), touch id, mouse button, load index (-1 for a name)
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

// What a command's parse function is given: where the line is, and the checks that commands share.
// Each check fails with a ScriptError naming the file and line.
class ScriptParser {
   public:
    ScriptParser(const std::string& file, const engine::TypeRegistry& types, int fps)
        : file(file), types(types), fps(fps) {}

    [[noreturn]] void Fail(const std::string& message) const;
    double Number(const std::string& tok, const char* what) const;
    // A number the game keeps as a float: one that would become infinite there is refused.
    double FloatNumber(const std::string& tok, const char* what) const;
    // An integer from lo to INT32_MAX: the runner keeps it in an int, where a larger one would wrap.
    int Int32(const std::string& tok, const char* what, long lo, const char* noun = "an integer") const;
    // Fails with the usage of the command's row unless it has n arguments (lo to hi).
    void Count(const Command& c, size_t n) const;
    void CountBetween(const Command& c, size_t lo, size_t hi) const;
    [[noreturn]] void UsageError(const Command& c) const;
    // TYPE.NAME split at the first dot: C++ type names hold no dot.
    std::pair<const engine::ClassInfo*, std::string> TypeDot(const std::string& tok) const;
    // Sets c.cls and c.field from TYPE.FIELD.
    void Field(Command& c, const std::string& tok, bool isStatic) const;
    // An argument of an operation, read as its parameter's type.
    engine::json ArgValue(const engine::ValueType& type, const std::string& tok) const;
    // An expected value: JSON where it parses, else the bare word as a string (enum members).
    engine::json ExpectedValue(const std::string& tok) const;

    // Finds the line's row in the command table and lets it read the arguments.
    Command ParseLine(std::vector<std::string> tokens);

    const std::string& file;
    const engine::TypeRegistry& types;
    const int fps;
    int line = 0;

   private:
    // The JSON library recurses over nested values, so text nested too deep is refused before it parses.
    engine::json ParseJson(const std::string& tok) const;
};

// Splits a line into tokens: blanks separate, a double-quoted token may hold blanks, \" and \\.
std::vector<std::string> Tokenize(const std::string& line, const std::string& file, int lineNo);
// fps turns each wait into its frame count, so a wait too long to count is refused here.
Script ParseScript(const std::string& text, const std::string& file, const engine::TypeRegistry& types, int fps = 60);

}  // namespace app
