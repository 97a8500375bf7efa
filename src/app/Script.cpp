/*
 * Turns script text into a list of checked commands, or throws at the first bad line, so a caller
 * never gets half a script. Each line is split into tokens, the first one or two words select a
 * row of the command table, and that row's parse function reads the remaining tokens through the
 * parser's shared checks. The parser carries the line number that errors name and the row that
 * usage messages are built from, so both must be set before a row's parse function runs.
 */
#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "app/Commands.h"
#include "platform/engine/JsonDepth.h"

namespace app {

using engine::json;
using engine::ValueKind;

// The line expect "a \"b\"" gives two tokens: expect, and a "b" without its outer quotes.
std::vector<std::string> Tokenize(const std::string& line, const std::string& file, int lineNo) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        std::string tok;
        // A quote opens a quoted token only at the token's start; inside a bare word, as in a"b,
        // it is an ordinary character.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i];
                if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    tok += line[i + 1];
                    i += 2;
                } else if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    tok += c;
                    ++i;
                }
            }
            if (!closed) throw ScriptError(file, lineNo, "unterminated quoted token");
            // Otherwise "a"b would silently become two tokens.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                throw ScriptError(file, lineNo, "a quoted token must be followed by a blank");
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') tok += line[i++];
        }
        // A quoted token may be empty: "" is still pushed and counts as an argument.
        tokens.push_back(std::move(tok));
    }
    return tokens;
}

namespace {

// Half a unit in the last place above the largest float: a double from there on rounds to infinity.
constexpr double kFloatRoundsToInfinity = 0x1.ffffffp+127;

// The first row named NAME, nullptr for an unknown command; its verb tells whether the command takes one.
const CommandRow* FindCommand(std::string_view name) {
    for (const CommandRow& row : CommandTable())
        if (row.name == name) return &row;
    return nullptr;
}

// The row of NAME VERB; nullptr when the command has no such verb.
const CommandRow* FindCommand(std::string_view name, std::string_view verb) {
    for (const CommandRow& row : CommandTable())
        if (row.name == name && row.verb == verb) return &row;
    return nullptr;
}

// One side is wrapped in a string_view so that characters are compared, not addresses.
bool SameForm(const CommandRow& a, const CommandRow& b) {
    return std::string_view(a.name) == b.name && std::string_view(a.args) == b.args;
}

// NAME VERB|VERB... ARGS of the rows [first, last), which share name and arguments.
std::string JoinedUsage(const CommandRow* first, const CommandRow* last) {
    std::string usage = first->name;
    for (const CommandRow* row = first; row != last; ++row)
        usage += (row == first ? " " : "|") + std::string(row->verb);
    if (*first->args) usage += std::string(" ") + first->args;
    return usage;
}

// What a line of this row with the wrong arguments is told: neighbouring rows that take the same
// arguments share one usage, their verbs joined ("print text|active|fill|pos PATH").
std::string RowUsage(const CommandRow& row) {
    if (!*row.verb) return Usage(row);
    std::span<const CommandRow> table = CommandTable();
    // Widens the range both ways from the row. Each loop tests the table's bounds before it reads
    // the neighbour, and only adjacent rows are joined.
    const CommandRow *first = &row, *last = &row + 1;
    while (first != table.data() && SameForm(first[-1], row)) --first;
    while (last != table.data() + table.size() && SameForm(*last, row)) ++last;
    return JoinedUsage(first, last);
}

// A command whose forms would not fit one line lists its verbs only (expect pref|scene|... ...).
constexpr size_t kLongestUsage = 120;

// What a line with no verb or an unknown one is told: every form of the command.
std::string FamilyUsage(std::string_view name) {
    std::span<const CommandRow> table = CommandTable();
    const CommandRow* end = table.data() + table.size();
    std::string usage, verbs;
    // Moves one group of same-form rows at a time, so each group adds a single usage with its
    // verbs joined.
    for (const CommandRow* row = table.data(); row != end;) {
        const CommandRow* last = row + 1;
        while (last != end && SameForm(*last, *row)) ++last;
        if (row->name == name) {
            usage += (usage.empty() ? "" : " | ") + JoinedUsage(row, last);
            // Gathered on every pass, because whether the full usage is too long is known only at
            // the end.
            for (const CommandRow* r = row; r != last; ++r) verbs += (verbs.empty() ? "" : "|") + std::string(r->verb);
        }
        row = last;
    }
    if (usage.size() > kLongestUsage) return std::string(name) + " " + verbs + " ...";
    return usage;
}

}  // namespace

void ScriptParser::Fail(const std::string& message) const { throw ScriptError(file, line, message); }

// The whole token must be a number: "1.5x" and "+5" fail. from_chars accepts "inf" and "nan",
// hence the isfinite test.
double ScriptParser::Number(const std::string& tok, const char* what) const {
    double v = 0;
    auto r = std::from_chars(tok.data(), tok.data() + tok.size(), v);
    if (r.ec != std::errc() || r.ptr != tok.data() + tok.size() || !std::isfinite(v))
        Fail(std::string("bad number for ") + what + ": \"" + tok + "\"");
    return v;
}

// The bound lies a little above the largest float: 3.4028235e38 still rounds down to it and
// passes, 3.5e38 is refused. A value exactly at the bound would round to infinity, so the test is
// >=.
double ScriptParser::FloatNumber(const std::string& tok, const char* what) const {
    double v = Number(tok, what);
    if (std::fabs(v) >= kFloatRoundsToInfinity)
        Fail(std::string(what) + " takes a number within the float range, found \"" + tok + "\"");
    return v;
}

// Separates text that is no integer from one out of range: "12a" is a bad integer, while "-1" with
// lo 0 gets the range message.
int ScriptParser::Int32(const std::string& tok, const char* what, long lo, const char* noun) const {
    long v = 0;
    auto r = std::from_chars(tok.data(), tok.data() + tok.size(), v);
    if (r.ec == std::errc::invalid_argument || r.ptr != tok.data() + tok.size())
        Fail(std::string("bad integer for ") + what + ": \"" + tok + "\"");
    // When the digits overflow a long, v keeps its 0, which could pass the range test, so the
    // error code is checked as well.
    if (r.ec == std::errc::result_out_of_range || v < lo || v > INT32_MAX)
        Fail(std::string(what) + " takes " + noun + " from " + std::to_string(lo) + " to " + std::to_string(INT32_MAX) +
             ", found \"" + tok + "\"");
    return int(v);
}

// Bad JSON doesn't throw here: parse returns a discarded value, which callers must test for. The
// position found counts from 0 and is shown from 1.
json ScriptParser::ParseJson(const std::string& tok) const {
    if (auto at = engine::FindTooDeepJson(tok))
        Fail("the value nests deeper than " + std::to_string(engine::kMaxJsonDepth) + " levels (at character " +
             std::to_string(*at + 1) + ")");
    return json::parse(tok, nullptr, false);
}

void ScriptParser::UsageError(const Command& c) const { Fail("usage: " + RowUsage(*c.row)); }

// n leaves out the verb, which ParseLine has already taken from the arguments.
void ScriptParser::Count(const Command& c, size_t n) const {
    if (c.args.size() != n) UsageError(c);
}

void ScriptParser::CountBetween(const Command& c, size_t lo, size_t hi) const {
    if (c.args.size() < lo || c.args.size() > hi) UsageError(c);
}

// "T.a.b" gives type T and name "a.b". An empty part on either side of the dot is refused.
std::pair<const engine::ClassInfo*, std::string> ScriptParser::TypeDot(const std::string& tok) const {
    auto dot = tok.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == tok.size())
        Fail("expected TYPE.NAME, found \"" + tok + "\"");
    std::string typeName = tok.substr(0, dot);
    const engine::ClassInfo* cls = types.Find(typeName);
    if (!cls) Fail("unknown component type \"" + typeName + "\"");
    return {cls, tok.substr(dot + 1)};
}

// The command keeps pointers to the class and field descriptors, so the type registry must outlive
// the script.
void ScriptParser::Field(Command& c, const std::string& tok, bool isStatic) const {
    auto [cls, name] = TypeDot(tok);
    c.cls = cls;
    c.field = isStatic ? cls->FindStatic(name) : cls->FindField(name);
    if (!c.field)
        Fail(std::string("unknown ") + (isStatic ? "static field" : "field") + " \"" + name + "\" of " + cls->name);
}

// Fail never returns, so a bad bool can't fall through to the Int case.
json ScriptParser::ArgValue(const engine::ValueType& type, const std::string& tok) const {
    switch (type.kind) {
        case ValueKind::Bool:
            if (tok == "true") return true;
            if (tok == "false") return false;
            Fail("expected true or false, found \"" + tok + "\"");
        case ValueKind::Int: return json(Int32(tok, "an integer argument", INT32_MIN));
        case ValueKind::Float: return json(FloatNumber(tok, "a number argument"));
        case ValueKind::Double: return json(Number(tok, "a number argument"));
        case ValueKind::List:
        case ValueKind::Record:
        case ValueKind::Hook:
        case ValueKind::Vec3: {
            // Only the syntax is checked here, not whether the value has the shape the type needs.
            json j = ParseJson(tok);
            if (j.is_discarded()) Fail("expected JSON for " + type.expected + ", found \"" + tok + "\"");
            return j;
        }
        // The remaining kinds keep the token as a string, unchecked at this point.
        default: return json(tok);
    }
}

// 5 becomes a number and Idle a string. The tokenizer strips outer quotes, so to expect the string
// 5 a script writes "\"5\"".
json ScriptParser::ExpectedValue(const std::string& tok) const {
    json j = ParseJson(tok);
    if (j.is_discarded()) return json(tok);
    return j;
}

// tokens must not be empty, as the first one is read unchecked.
Command ScriptParser::ParseLine(std::vector<std::string> tokens) {
    Command c;
    c.line = line;
    c.name = tokens[0];
    c.args.assign(tokens.begin() + 1, tokens.end());
    // This row only tells whether the command takes a verb; when it does, the row is looked up
    // again by name and verb.
    const CommandRow* row = FindCommand(c.name);
    if (!row) Fail("unknown command \"" + c.name + "\"");
    if (*row->verb) {
        row = c.args.empty() ? nullptr : FindCommand(c.name, c.args[0]);
        if (!row) Fail("usage: " + FamilyUsage(c.name));
        // Copied before the erase, which shifts the arguments down over it.
        c.verb = c.args[0];
        c.args.erase(c.args.begin());
    }
    // Must precede parse, since UsageError reads the row from the command.
    c.row = row;
    row->parse(*this, c);
    return c;
}

Script ParseScript(const std::string& text, const std::string& file, const engine::TypeRegistry& types, int fps) {
    Script script;
    script.file = file;
    ScriptParser p(file, types, fps);
    std::istringstream in(text);
    std::string lineText;
    bool inTop = true;
    while (std::getline(in, lineText)) {
        // Counted before blank and comment lines are skipped, so errors name the line as an editor
        // shows it, from 1.
        ++p.line;
        size_t first = lineText.find_first_not_of(" \t\r");
        // A # starts a comment only as the first non-blank character; later in a line it belongs
        // to its token, as in @T#1.
        if (first == std::string::npos || lineText[first] == '#') continue;
        auto tokens = Tokenize(lineText, file, p.line);
        if (tokens.empty()) continue;
        Command c = p.ParseLine(std::move(tokens));
        // Never turns true again: for pref, pref, wait, pref topPrefs stays 2, and the last pref
        // runs in its place among the other commands.
        if (inTop && c.name != "pref") inTop = false;
        script.commands.push_back(std::move(c));
        if (inTop) script.topPrefs = script.commands.size();
    }
    return script;
}

}  // namespace app
