#pragma once

// The runner's commands, one row each. A new command is a new row of the table in Commands.cpp,
// with its parse and run functions in its group's file (CommandsExpect.cpp, CommandsActions.cpp, ...,
// declared in CommandsParts.h); the parser finds the row of each line and the runner runs it.

#include <span>
#include <string>

namespace app {

struct Command;
class ScriptParser;
class Runner;

struct CommandRow {
    const char* name;  // first word: wait, print, expect, ...
    const char* verb;  // second word, "" for a command without one
    const char* args;  // the rest of its usage: "PATH TYPE.FIELD"
    // Checks the line's arguments and fills the Command; runs when the whole script is read, before anything runs.
    void (*parse)(ScriptParser& p, Command& c);
    void (*run)(Runner& r, const Command& c);
    const char* help;  // one line; README.md's command table shows (Usage, help) of every row, in table order
};

std::span<const CommandRow> CommandTable();
// "print field PATH TYPE.FIELD"
std::string Usage(const CommandRow& row);

}  // namespace app
