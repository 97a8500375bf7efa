#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <set>
#include <sstream>

#include "platform/engine/JsonDepth.h"

namespace app {

using engine::json;
using engine::ValueKind;

std::vector<std::string> Tokenize(const std::string& line, const std::string& file, int lineNo) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        std::string tok;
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
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                throw ScriptError(file, lineNo, "a quoted token must be followed by a blank");
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') tok += line[i++];
        }
        tokens.push_back(std::move(tok));
    }
    return tokens;
}

namespace {

// Half a unit in the last place above the largest float: a double from there on rounds to infinity.
constexpr double kFloatRoundsToInfinity = 0x1.ffffffp+127;

struct Parser {
    const std::string& file;
    const engine::TypeRegistry& types;
    int fps;
    int line = 0;

    [[noreturn]] void Fail(const std::string& message) const { throw ScriptError(file, line, message); }

    double Number(const std::string& tok, const char* what) const {
        double v = 0;
        auto r = std::from_chars(tok.data(), tok.data() + tok.size(), v);
        if (r.ec != std::errc() || r.ptr != tok.data() + tok.size() || !std::isfinite(v))
            Fail(std::string("bad number for ") + what + ": \"" + tok + "\"");
        return v;
    }
    // A number the game keeps as a float: one that would become infinite there is refused.
    double FloatNumber(const std::string& tok, const char* what) const {
        double v = Number(tok, what);
        if (std::fabs(v) >= kFloatRoundsToInfinity)
            Fail(std::string(what) + " takes a number within the float range, found \"" + tok + "\"");
        return v;
    }
    // An integer from lo to INT32_MAX: the runner keeps it in an int, where a larger one would wrap.
    int Int32(const std::string& tok, const char* what, long lo, const char* noun = "an integer") const {
        long v = 0;
        auto r = std::from_chars(tok.data(), tok.data() + tok.size(), v);
        if (r.ec == std::errc::invalid_argument || r.ptr != tok.data() + tok.size())
            Fail(std::string("bad integer for ") + what + ": \"" + tok + "\"");
        if (r.ec == std::errc::result_out_of_range || v < lo || v > INT32_MAX)
            Fail(std::string(what) + " takes " + noun + " from " + std::to_string(lo) + " to " +
                 std::to_string(INT32_MAX) + ", found \"" + tok + "\"");
        return int(v);
    }
    // The JSON library recurses over nested values, so text nested too deep is refused before it parses.
    json ParseJson(const std::string& tok) const {
        if (auto at = engine::FindTooDeepJson(tok))
            Fail("the value nests deeper than " + std::to_string(engine::kMaxJsonDepth) + " levels (at character " +
                 std::to_string(*at + 1) + ")");
        return json::parse(tok, nullptr, false);
    }
    void Count(const Command& c, size_t n, const char* usage) const {
        if (c.args.size() != n) Fail(std::string("usage: ") + usage);
    }
    void CountBetween(const Command& c, size_t lo, size_t hi, const char* usage) const {
        if (c.args.size() < lo || c.args.size() > hi) Fail(std::string("usage: ") + usage);
    }
    // TYPE.NAME split at the first dot: C++ type names hold no dot.
    std::pair<const engine::ClassInfo*, std::string> TypeDot(const std::string& tok) const {
        auto dot = tok.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == tok.size()) Fail("expected TYPE.NAME, found \"" + tok + "\"");
        std::string typeName = tok.substr(0, dot);
        const engine::ClassInfo* cls = types.Find(typeName);
        if (!cls) Fail("unknown component type \"" + typeName + "\"");
        return {cls, tok.substr(dot + 1)};
    }
    void Field(Command& c, const std::string& tok, bool isStatic) const {
        auto [cls, name] = TypeDot(tok);
        c.cls = cls;
        c.field = isStatic ? cls->FindStatic(name) : cls->FindField(name);
        if (!c.field) Fail(std::string("unknown ") + (isStatic ? "static field" : "field") + " \"" + name + "\" of " + cls->name);
    }
    json ArgValue(const engine::ValueType& type, const std::string& tok) const {
        switch (type.kind) {
            case ValueKind::Bool:
                if (tok == "true") return true;
                if (tok == "false") return false;
                Fail("expected true or false, found \"" + tok + "\"");
            case ValueKind::Int:
                return json(Int32(tok, "an integer argument", INT32_MIN));
            case ValueKind::Float:
                return json(FloatNumber(tok, "a number argument"));
            case ValueKind::Double:
                return json(Number(tok, "a number argument"));
            case ValueKind::List:
            case ValueKind::Record:
            case ValueKind::Hook:
            case ValueKind::Vec3: {
                json j = ParseJson(tok);
                if (j.is_discarded()) Fail("expected JSON for " + type.expected + ", found \"" + tok + "\"");
                return j;
            }
            default:
                return json(tok);
        }
    }
    // An expected value: JSON where it parses, else the bare word as a string (enum members).
    json ExpectedValue(const std::string& tok) const {
        json j = ParseJson(tok);
        if (j.is_discarded()) return json(tok);
        return j;
    }

    Command ParseLine(std::vector<std::string> tokens) {
        Command c;
        c.line = line;
        c.name = tokens[0];
        c.args.assign(tokens.begin() + 1, tokens.end());
        const std::string& n = c.name;
        auto takeVerb = [&](std::initializer_list<const char*> verbs, const char* usage) {
            if (c.args.empty()) Fail(std::string("usage: ") + usage);
            for (const char* v : verbs)
                if (c.args[0] == v) {
                    c.verb = c.args[0];
                    c.args.erase(c.args.begin());
                    return;
                }
            Fail(std::string("usage: ") + usage);
        };
        if (n == "wait") {
            Count(c, 1, "wait SECONDS");
            c.number = Number(c.args[0], "wait");
            if (c.number < 0) Fail("wait takes seconds of 0 or more");
            double frames = std::ceil(c.number * fps - 1e-9);
            if (frames > INT32_MAX)
                Fail("wait " + c.args[0] + " runs more than " + std::to_string(INT32_MAX) + " frames at " +
                     std::to_string(fps) + " fps");
            c.count = int(frames);
        } else if (n == "frames") {
            Count(c, 1, "frames N");
            c.count = Int32(c.args[0], "frames", 0);
        } else if (n == "tap") {
            Count(c, 1, "tap PATH");
        } else if (n == "call") {
            if (c.args.size() < 2) Fail("usage: call PATH TYPE.OP [ARG...]");
            auto [cls, opName] = TypeDot(c.args[1]);
            c.cls = cls;
            c.op = cls->FindOp(opName);
            if (!c.op) Fail("unknown operation \"" + opName + "\" of " + cls->name);
            size_t given = c.args.size() - 2;
            if (given != c.op->params.size())
                Fail(c.args[1] + " takes " + std::to_string(c.op->params.size()) + " argument(s), found " + std::to_string(given));
            c.value = json::array();
            for (size_t i = 0; i < given; ++i) c.value.push_back(ArgValue(*c.op->params[i], c.args[i + 2]));
        } else if (n == "key") {
            takeVerb({"down", "up", "press"}, "key down|up|press CODE");
            Count(c, 1, "key down|up|press CODE");
        } else if (n == "axis") {
            Count(c, 2, "axis NAME VALUE");
            c.number = FloatNumber(c.args[1], "axis");
        } else if (n == "touch") {
            takeVerb({"began", "moved", "stationary", "ended"}, "touch began|moved|stationary|ended X Y [ID]");
            CountBetween(c, 2, 3, "touch began|moved|stationary|ended X Y [ID]");
            c.number = FloatNumber(c.args[0], "touch X");
            c.number2 = FloatNumber(c.args[1], "touch Y");
            c.count = c.args.size() == 3 ? Int32(c.args[2], "touch ID", 0) : 0;
        } else if (n == "mouse") {
            takeVerb({"down", "up"}, "mouse down|up N");
            Count(c, 1, "mouse down|up N");
            c.count = Int32(c.args[0], "mouse button", 0);
        } else if (n == "link") {
            Count(c, 2, "link PATH NAME");
        } else if (n == "move") {
            Count(c, 4, "move PATH X Y Z");
            c.number = FloatNumber(c.args[1], "X");
            c.number2 = FloatNumber(c.args[2], "Y");
            c.number3 = FloatNumber(c.args[3], "Z");
        } else if (n == "face") {
            if (c.args.size() == 4) {
                c.number = FloatNumber(c.args[1], "X");
                c.number2 = FloatNumber(c.args[2], "Y");
                c.number3 = FloatNumber(c.args[3], "Z");
            } else if (c.args.size() != 2) {
                Fail("usage: face PATH X Y Z | face PATH PATH");
            }
        } else if (n == "load") {
            Count(c, 1, "load NAME|INDEX");
            // A token of digits (with or without a minus) is a build index, anything else a name.
            const std::string& t = c.args[0];
            size_t digitsFrom = t.size() > 1 && t[0] == '-' ? 1 : 0;
            bool index = !t.empty() && t.find_first_not_of("0123456789", digitsFrom) == std::string::npos;
            c.count = index ? Int32(t, "load", 0, "a scene index") : -1;
        } else if (n == "pref") {
            takeVerb({"set", "setf", "print"}, "pref set KEY INT | pref setf KEY FLOAT | pref print KEY");
            if (c.verb == "print") {
                Count(c, 1, "pref print KEY");
            } else {
                Count(c, 2, c.verb == "set" ? "pref set KEY INT" : "pref setf KEY FLOAT");
                if (c.verb == "set")
                    c.count = Int32(c.args[1], "pref set", INT32_MIN);
                else
                    c.number = FloatNumber(c.args[1], "pref setf");
            }
        } else if (n == "print") {
            takeVerb({"scene", "timescale", "text", "active", "fill", "pos", "field", "static"},
                     "print scene|timescale | print text|active|fill|pos PATH | print field PATH TYPE.FIELD | print static TYPE.FIELD");
            if (c.verb == "scene" || c.verb == "timescale")
                Count(c, 0, "print scene|timescale");
            else if (c.verb == "field") {
                Count(c, 2, "print field PATH TYPE.FIELD");
                Field(c, c.args[1], false);
            } else if (c.verb == "static") {
                Count(c, 1, "print static TYPE.FIELD");
                Field(c, c.args[0], true);
            } else {
                Count(c, 1, "print text|active|fill|pos PATH");
            }
        } else if (n == "expect") {
            takeVerb({"pref", "scene", "timescale", "text", "active", "fill", "field", "static", "line", "noline", "log", "nolog"},
                     "expect pref|scene|timescale|text|active|fill|field|static|line|noline|log|nolog ...");
            const std::string& v = c.verb;
            if (v == "pref") {
                Count(c, 2, "expect pref KEY VALUE|missing");
                if (c.args[1] != "missing") c.number = Number(c.args[1], "expect pref");
            } else if (v == "scene") {
                Count(c, 1, "expect scene NAME");
            } else if (v == "timescale") {
                Count(c, 1, "expect timescale V");
                c.number = Number(c.args[0], "expect timescale");
            } else if (v == "text") {
                Count(c, 2, "expect text PATH \"TEXT\"");
            } else if (v == "active") {
                Count(c, 2, "expect active PATH true|false");
                if (c.args[1] != "true" && c.args[1] != "false") Fail("expect active takes true or false");
            } else if (v == "fill") {
                Count(c, 2, "expect fill PATH V");
                c.number = Number(c.args[1], "expect fill");
            } else if (v == "field") {
                Count(c, 3, "expect field PATH TYPE.FIELD VALUE");
                Field(c, c.args[1], false);
                c.value = ExpectedValue(c.args[2]);
            } else if (v == "static") {
                Count(c, 2, "expect static TYPE.FIELD VALUE");
                Field(c, c.args[0], true);
                c.value = ExpectedValue(c.args[1]);
            } else {
                Count(c, 1, "expect line|noline|log|nolog \"TEXT\"");
            }
        } else if (n == "ads") {
            if (c.args.size() != 2 || c.args[0] != "rewarded" || (c.args[1] != "ready" && c.args[1] != "none"))
                Fail("usage: ads rewarded ready|none");
            c.verb = c.args[0];
            c.args.erase(c.args.begin());
        } else {
            Fail("unknown command \"" + n + "\"");
        }
        return c;
    }
};

}  // namespace

Script ParseScript(const std::string& text, const std::string& file, const engine::TypeRegistry& types, int fps) {
    Script script;
    script.file = file;
    Parser p{file, types, fps};
    std::istringstream in(text);
    std::string lineText;
    bool inTop = true;
    while (std::getline(in, lineText)) {
        ++p.line;
        size_t first = lineText.find_first_not_of(" \t\r");
        if (first == std::string::npos || lineText[first] == '#') continue;
        auto tokens = Tokenize(lineText, file, p.line);
        if (tokens.empty()) continue;
        Command c = p.ParseLine(std::move(tokens));
        if (inTop && c.name != "pref") inTop = false;
        script.commands.push_back(std::move(c));
        if (inTop) script.topPrefs = script.commands.size();
    }
    return script;
}

}  // namespace app
