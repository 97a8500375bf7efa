// The expect commands: each checks what the matching print shows, and a miss is a failed expect
// that the script goes on after.

#include <cmath>

#include "app/CommandsParts.h"
#include "app/Format.h"
#include "platform/engine/Widgets.h"

namespace app::commands {

using engine::json;

// The word "missing" expects the key to be absent and leaves c.number alone; anything else has to
// parse as a number here, before the script runs.
void ParseExpectPref(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    if (c.args[1] != "missing") c.number = p.Number(c.args[1], "expect pref");
}

void RunExpectPref(Runner& r, const Command& c) {
    std::string got = PrefText(r.engine.Prefs(), c.args[0]);
    bool ok;
    // PrefText returns either the word "missing" or the text of a number, so the test of got has
    // to come before std::stod, which would throw on the word. An absent key is therefore a miss
    // for every number, 0 included.
    if (c.args[1] == "missing")
        ok = got == "missing";
    else
        ok = got != "missing" && std::fabs(std::stod(got) - c.number) <= 1e-4;
    if (!ok) r.ExpectFail(c.args[1], got);
}

// The name is compared in its escaped form, the one print scene emits, so the argument has to be
// in that form too.
void RunExpectScene(Runner& r, const Command& c) {
    std::string got = engine::EscapeText(r.engine.scenes.ActiveSceneName());
    if (got != c.args[0]) r.ExpectFail(c.args[0], got);
}

void ParseExpectTimescale(ScriptParser& p, Command& c) {
    p.Count(c, 1);
    c.number = p.Number(c.args[0], "expect timescale");
}

// The tolerance absorbs float rounding: 0.1 held as a float widens to about 0.1000000015, which
// still matches a script's 0.1.
void RunExpectTimescale(Runner& r, const Command& c) {
    float got = r.engine.clock.TimeScale();
    if (std::fabs(double(got) - c.number) > 1e-4) r.ExpectFail(c.args[0], FormatFloat(got));
}

// A node without any text ends in TextOf's Fail; only a text that differs counts as a failed
// expect.
void RunExpectText(Runner& r, const Command& c) {
    std::string got = TextOf(r, *r.Resolve(c.args[0]), c.args[0]);
    if (got != c.args[1]) r.ExpectFail(c.args[1], got);
}

void ParseExpectActive(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    if (c.args[1] != "true" && c.args[1] != "false") p.Fail("expect active takes true or false");
}

// Reads the node's own flag through ActiveSelf, not ActiveInHierarchy.
void RunExpectActive(Runner& r, const Command& c) {
    std::string got = r.Resolve(c.args[0])->ActiveSelf() ? "true" : "false";
    if (got != c.args[1]) r.ExpectFail(c.args[1], got);
}

void ParseExpectFill(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    c.number = p.Number(c.args[1], "expect fill");
}

void RunExpectFill(Runner& r, const Command& c) {
    float got = Widget<engine::Image>(r, *r.Resolve(c.args[0]), c.args[0], "Image").fillAmount;
    if (std::fabs(double(got) - c.number) > 1e-4) r.ExpectFail(c.args[1], FormatFloat(got));
}

void RunExpectMaterial(Runner& r, const Command& c) {
    std::string got = MaterialText(r, c.args[0]);
    if (got != c.args[1]) r.ExpectFail(c.args[1], got);
}

// The flag given to Field is false for a field read from a component and true for a static one.
// The run step reads the c.field set here.
void ParseExpectField(ScriptParser& p, Command& c) {
    p.Count(c, 3);
    p.Field(c, c.args[1], false);
    c.value = p.ExpectedValue(c.args[2]);
}

void ParseExpectStatic(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    p.Field(c, c.args[0], true);
    c.value = p.ExpectedValue(c.args[1]);
}

// Numbers match within JsonNear's default of 1e-4, so an expected 1 accepts 1.00005. A miss shows
// both sides as compact JSON, so they can be compared by eye.
void ExpectValue(Runner& r, const Command& c, const json& got) {
    if (!JsonNear(got, c.value)) r.ExpectFail(CompactJson(c.value), CompactJson(got));
}

void RunExpectField(Runner& r, const Command& c) { ExpectValue(r, c, FieldOf(r, c)); }
// A static field belongs to no component, hence the null instance.
void RunExpectStatic(Runner& r, const Command& c) { ExpectValue(r, c, c.field->write(nullptr)); }

// `log` lines are `line` lines of the console: "[log] TEXT".
template <bool Log>
void RunExpectLine(Runner& r, const Command& c) {
    // With Log true, the argument "Saved" looks for the console line "[log] Saved"; otherwise the
    // argument is the whole line.
    std::string line = Log ? "[log] " + c.args[0] : c.args[0];
    if (!r.FindLine(line, true)) r.ExpectFail("line " + line, "none");
}

template <bool Log>
void RunExpectNoLine(Runner& r, const Command& c) {
    std::string line = Log ? "[log] " + c.args[0] : c.args[0];
    if (r.FindLine(line, false)) r.ExpectFail("no line " + line, "it");
}

// The header only declares these templates, so other files can link just the instances listed
// here; a new variant needs its own line.
template void RunExpectLine<false>(Runner&, const Command&);
template void RunExpectLine<true>(Runner&, const Command&);
template void RunExpectNoLine<false>(Runner&, const Command&);
template void RunExpectNoLine<true>(Runner&, const Command&);

}  // namespace app::commands
