#pragma once

// The runner's commands, one row each. A new command is a new row, with its parse and run functions
// beside the table in Commands.cpp; the parser and the runner find everything else through the row.

#include <span>
#include <string>
#include <string_view>

namespace app {

struct Command;
class ScriptParser;
class Runner;

struct CommandSpec {
    const char* name;  // first word: wait, print, expect, ...
    const char* verb;  // second word, "" for a command without one
    const char* args;  // the rest of its usage: "PATH TYPE.FIELD"
    // Checks the line's arguments and fills the Command; runs when the whole script is read, before anything runs.
    void (*parse)(ScriptParser& p, Command& c);
    void (*run)(Runner& r, const Command& c);
    const char* help;  // one line; README.md's command table shows (Usage, help) of every row, in table order
};

std::span<const CommandSpec> CommandTable();
// The first row named NAME, nullptr for an unknown command; its verb tells whether the command takes one.
const CommandSpec* FindCommand(std::string_view name);
// The row of NAME VERB; nullptr when the command has no such verb.
const CommandSpec* FindCommand(std::string_view name, std::string_view verb);

// "print field PATH TYPE.FIELD"
std::string Usage(const CommandSpec& spec);
// What a line of this row with the wrong arguments is told: neighbouring rows that take the same
// arguments share one usage, their verbs joined ("print text|active|fill|pos PATH").
std::string RowUsage(const CommandSpec& spec);
// What a line with no verb or an unknown one is told: every form of the command.
std::string FamilyUsage(std::string_view name);

}  // namespace app
