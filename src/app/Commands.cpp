#include "app/Commands.h"

#include <cmath>

#include "app/Bot.h"
#include "app/Format.h"
#include "app/RunnerState.h"
#include "app/Script.h"
#include "platform/engine/KeyCodes.h"
#include "platform/engine/Widgets.h"
#include "platform/sdk/AdControls.h"
#include "platform/store/PrefStore.h"

namespace app {

using engine::json;
using engine::Node;

namespace {

// ---- what several commands share ----

// For commands whose arguments are taken as they stand: only their number is checked.
template <size_t N>
void ParseCount(ScriptParser& p, Command& c) {
    p.Count(c, N);
}

void ParseXyz(ScriptParser& p, Command& c) {
    c.number = p.FloatNumber(c.args[1], "X");
    c.number2 = p.FloatNumber(c.args[2], "Y");
    c.number3 = p.FloatNumber(c.args[3], "Z");
}

template <class T>
T& Widget(const Runner& r, Node& node, const std::string& path, const char* typeName) {
    T* w = node.GetComponent<T>();
    if (!w) r.Fail(std::string("no ") + typeName + " at \"" + path + "\"");
    return *w;
}

engine::Component& ComponentOf(const Runner& r, Node& node, const engine::ClassInfo& cls, const std::string& path) {
    for (const auto& c : node.Components())
        if (&c->Class() == &cls && c->IsAlive()) return *c;
    r.Fail("no " + cls.name + " at \"" + path + "\"");
}

std::string TextOf(const Runner& r, Node& node, const std::string& path) {
    if (auto* t = node.GetComponent<engine::Text>()) return engine::EscapeText(t->text);
    if (auto* t = node.GetComponent<engine::LinkText>()) return engine::EscapeText(t->text);
    r.Fail("no Text at \"" + path + "\"");
}

std::string PrefText(const store::PrefStore& prefs, const std::string& key) {
    if (!prefs.HasKey(key)) return "missing";
    // An int key reads the same whatever the default; a float key reads its defaults instead.
    int a = prefs.GetInt(key, INT32_MIN), b = prefs.GetInt(key, INT32_MAX);
    if (a == b) return std::to_string(a);
    return FormatFloat(prefs.GetFloat(key));
}

// The value of a print or expect field: PATH TYPE.FIELD.
json FieldOf(const Runner& r, const Command& c) {
    return c.field->write(&ComponentOf(r, *r.Resolve(c.args[0]), *c.cls, c.args[0]));
}

// ---- frames and actions ----

// wait and autoplay: seconds, turned into the frames they run.
void ParseWait(ScriptParser& p, Command& c) {
    p.Count(c, 1);
    c.number = p.Number(c.args[0], c.name.c_str());
    if (c.number < 0) p.Fail(c.name + " takes seconds of 0 or more");
    double frames = std::ceil(c.number * p.fps - 1e-9);
    if (frames > INT32_MAX)
        p.Fail(c.name + " " + c.args[0] + " runs more than " + std::to_string(INT32_MAX) + " frames at " +
               std::to_string(p.fps) + " fps");
    c.count = int(frames);
}

void ParseFrames(ScriptParser& p, Command& c) {
    p.Count(c, 1);
    c.count = p.Int32(c.args[0], "frames", 0);
}

void RunFrames(Runner& r, const Command& c) { r.Frames(c.count); }

// The bot looks before every frame, as a player does before each move, and lets go when it stops.
void RunAutoplay(Runner& r, const Command& c) {
    Bot bot;
    for (int i = 0; i < c.count && !r.engine.app.QuitRequested(); ++i) {
        bot.Step(r.engine);
        r.Frames(1);
    }
    bot.Release(r.engine);
}

// A player's press: a finger at the centre of the button in the next frame's input step, which the
// command runs, so the next line sees what the press did.
void RunTap(Runner& r, const Command& c) {
    r.engine.ui.QueueTap(*r.Resolve(c.args[0]), c.args[0]);
    r.Frames(1);
}

void ParseClick(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    c.number = p.FloatNumber(c.args[0], "click X");
    c.number2 = p.FloatNumber(c.args[1], "click Y");
}

// Resolved at the next frame's input step, by the engine, as the window's clicks are.
void RunClick(Runner& r, const Command& c) { r.engine.input.QueueClick(float(c.number), float(c.number2)); }

void ParseCall(ScriptParser& p, Command& c) {
    if (c.args.size() < 2) p.UsageError(c);
    auto [cls, opName] = p.TypeDot(c.args[1]);
    c.cls = cls;
    c.op = cls->FindOp(opName);
    if (!c.op) p.Fail("unknown operation \"" + opName + "\" of " + cls->name);
    size_t given = c.args.size() - 2;
    if (given != c.op->params.size())
        p.Fail(c.args[1] + " takes " + std::to_string(c.op->params.size()) + " argument(s), found " +
               std::to_string(given));
    c.value = json::array();
    for (size_t i = 0; i < given; ++i) c.value.push_back(p.ArgValue(*c.op->params[i], c.args[i + 2]));
}

// Node arguments of a call are runner paths; templates and assets come from the engine.
class ArgContext : public engine::ReadContext {
   public:
    explicit ArgContext(const Runner& r) : runner(r) {}
    Node* FindNode(const std::string& path) override { return runner.Resolve(path); }
    const engine::TemplateDesc* FindTemplate(const std::string& name) override {
        return runner.engine.FindTemplate(name);
    }
    engine::Assets& GetAssets() override { return runner.engine.assets; }
    const Runner& runner;
};

void RunCall(Runner& r, const Command& c) {
    engine::Component& comp = ComponentOf(r, *r.Resolve(c.args[0]), *c.cls, c.args[0]);
    std::vector<engine::LoadError> errors;
    ArgContext ctx(r);
    ctx.errors = &errors;
    auto bound = c.op->bind(c.value, ctx);
    if (!bound)
        r.Fail("bad arguments for " + c.args[1] + ": " + (errors.empty() ? std::string() : errors.front().message));
    r.engine.Guard(c.cls->name, c.op->name, [&] { (*bound)(comp); });
    r.engine.CompletePendingLoad();
}

void RunLink(Runner& r, const Command& c) {
    auto& label = Widget<engine::LinkText>(r, *r.Resolve(c.args[0]), c.args[0], "LinkText");
    // A finger can only tap a link the text shows.
    if (!label.HasLink(c.args[1]))
        r.Emit("[link] " + c.args[0] + " " + c.args[1] + " ignored: no such link");
    else
        label.TapLink(c.args[1]);
    r.engine.CompletePendingLoad();
}

void ParseMove(ScriptParser& p, Command& c) {
    p.Count(c, 4);
    ParseXyz(p, c);
}

void RunMove(Runner& r, const Command& c) {
    r.Resolve(c.args[0])->SetWorldPosition({float(c.number), float(c.number2), float(c.number3)});
}

void ParseFace(ScriptParser& p, Command& c) {
    if (c.args.size() == 4)
        ParseXyz(p, c);
    else if (c.args.size() != 2)
        p.UsageError(c);
}

void RunFace(Runner& r, const Command& c) {
    Node* node = r.Resolve(c.args[0]);
    if (c.args.size() == 4)
        node->LookAt({float(c.number), float(c.number2), float(c.number3)});
    else
        node->LookAt(r.Resolve(c.args[1])->WorldPosition());
}

void ParseLoad(ScriptParser& p, Command& c) {
    p.Count(c, 1);
    // A token of digits (with or without a minus) is a build index, anything else a name.
    const std::string& t = c.args[0];
    size_t digitsFrom = t.size() > 1 && t[0] == '-' ? 1 : 0;
    bool index = !t.empty() && t.find_first_not_of("0123456789", digitsFrom) == std::string::npos;
    c.count = index ? p.Int32(t, "load", 0, "a scene index") : -1;
}

void RunLoad(Runner& r, const Command& c) {
    engine::Engine& engine = r.engine;
    if (c.count >= 0) {
        if (c.count >= engine.scenes.SceneCount()) r.Fail("no scene at build index " + c.args[0]);
        engine.scenes.LoadScene(c.count);
    } else {
        if (engine.Library().IndexOf(c.args[0]) < 0) r.Fail("no scene named \"" + c.args[0] + "\" in the build list");
        engine.scenes.LoadScene(c.args[0]);
    }
    engine.CompletePendingLoad();
}

// ---- input ----

// A key the engine does not know would be a key no reader ever sees.
void ParseKey(ScriptParser& p, Command& c) {
    p.Count(c, 1);
    if (!engine::FindKeyIdentity(c.args[0])) p.Fail(engine::UnknownKeyMessage(c.args[0]));
}

void RunKeyDown(Runner& r, const Command& c) { r.engine.input.QueueKey(c.args[0], true); }
void RunKeyUp(Runner& r, const Command& c) { r.engine.input.QueueKey(c.args[0], false); }
void RunKeyPress(Runner& r, const Command& c) { r.engine.input.QueueKeyPress(c.args[0]); }

void ParseAxis(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    c.number = p.FloatNumber(c.args[1], "axis");
}

void RunAxis(Runner& r, const Command& c) { r.engine.input.SetAxis(c.args[0], float(c.number)); }

void ParseTouch(ScriptParser& p, Command& c) {
    p.CountBetween(c, 2, 3);
    c.number = p.FloatNumber(c.args[0], "touch X");
    c.number2 = p.FloatNumber(c.args[1], "touch Y");
    c.count = c.args.size() == 3 ? p.Int32(c.args[2], "touch ID", 0) : 0;
}

template <engine::TouchPhase Phase>
void RunTouch(Runner& r, const Command& c) {
    r.engine.input.QueueTouch(Phase, float(c.number), float(c.number2), c.count);
}

void ParseMouse(ScriptParser& p, Command& c) {
    p.Count(c, 1);
    c.count = p.Int32(c.args[0], "mouse button", 0);
}

template <bool Down>
void RunMouse(Runner& r, const Command& c) {
    r.engine.input.QueueMouse(c.count, Down);
}

// ---- saved progress ----

void ParsePrefSet(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    c.count = p.Int32(c.args[1], "pref set", INT32_MIN);
}

void ParsePrefSetf(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    c.number = p.FloatNumber(c.args[1], "pref setf");
}

void RunPrefSet(Runner& r, const Command& c) { r.engine.Prefs().SetInt(c.args[0], c.count); }
void RunPrefSetf(Runner& r, const Command& c) { r.engine.Prefs().SetFloat(c.args[0], float(c.number)); }

void RunPrefPrint(Runner& r, const Command& c) {
    const std::string& key = c.args[0];
    std::string v = PrefText(r.engine.Prefs(), key);
    r.Emit("[pref] " + key + (v == "missing" ? " missing" : "=" + v));
}

// ---- print ----

// The texture a material asset wears now, "none" for a bare material.
std::string MaterialText(const Runner& r, const std::string& name) {
    const engine::Material* m = r.engine.assets.GetMaterial(name);
    if (!m) r.Fail("no material named \"" + engine::EscapeText(name) + "\" in the assets");
    return m->texture ? engine::EscapeText(m->texture->name) : "none";
}

void RunPrintMaterial(Runner& r, const Command& c) {
    r.Emit("[material] " + engine::EscapeText(c.args[0]) + "=" + MaterialText(r, c.args[0]));
}

void ParsePrintField(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    p.Field(c, c.args[1], false);
}

void ParsePrintStatic(ScriptParser& p, Command& c) {
    p.Count(c, 1);
    p.Field(c, c.args[0], true);
}

void RunPrintScene(Runner& r, const Command&) {
    r.Emit("[current] " + engine::EscapeText(r.engine.scenes.ActiveSceneName()));
}

void RunPrintTimescale(Runner& r, const Command&) { r.Emit("[timescale] " + FormatFloat(r.engine.clock.TimeScale())); }

void RunPrintText(Runner& r, const Command& c) {
    const std::string& path = c.args[0];
    r.Emit("[text] " + path + "=" + TextOf(r, *r.Resolve(path), path));
}

void RunPrintActive(Runner& r, const Command& c) {
    r.Emit("[active] " + c.args[0] + "=" + (r.Resolve(c.args[0])->ActiveSelf() ? "true" : "false"));
}

void RunPrintFill(Runner& r, const Command& c) {
    const std::string& path = c.args[0];
    r.Emit("[fill] " + path + "=" + FormatFloat(Widget<engine::Image>(r, *r.Resolve(path), path, "Image").fillAmount));
}

void RunPrintPos(Runner& r, const Command& c) {
    engine::Vec3 p = r.Resolve(c.args[0])->WorldPosition();
    r.Emit("[pos] " + c.args[0] + "=" + FormatFloat(p.x) + " " + FormatFloat(p.y) + " " + FormatFloat(p.z));
}

void RunPrintField(Runner& r, const Command& c) {
    r.Emit("[field] " + c.args[0] + " " + c.args[1] + "=" + CompactJson(FieldOf(r, c)));
}

void RunPrintStatic(Runner& r, const Command& c) {
    r.Emit("[static] " + c.args[0] + "=" + CompactJson(c.field->write(nullptr)));
}

// ---- expect ----

void ParseExpectPref(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    if (c.args[1] != "missing") c.number = p.Number(c.args[1], "expect pref");
}

void RunExpectPref(Runner& r, const Command& c) {
    std::string got = PrefText(r.engine.Prefs(), c.args[0]);
    bool ok;
    if (c.args[1] == "missing")
        ok = got == "missing";
    else
        ok = got != "missing" && std::fabs(std::stod(got) - c.number) <= 1e-4;
    if (!ok) r.ExpectFail(c.args[1], got);
}

void RunExpectScene(Runner& r, const Command& c) {
    std::string got = engine::EscapeText(r.engine.scenes.ActiveSceneName());
    if (got != c.args[0]) r.ExpectFail(c.args[0], got);
}

void ParseExpectTimescale(ScriptParser& p, Command& c) {
    p.Count(c, 1);
    c.number = p.Number(c.args[0], "expect timescale");
}

void RunExpectTimescale(Runner& r, const Command& c) {
    float got = r.engine.clock.TimeScale();
    if (std::fabs(double(got) - c.number) > 1e-4) r.ExpectFail(c.args[0], FormatFloat(got));
}

void RunExpectText(Runner& r, const Command& c) {
    std::string got = TextOf(r, *r.Resolve(c.args[0]), c.args[0]);
    if (got != c.args[1]) r.ExpectFail(c.args[1], got);
}

void ParseExpectActive(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    if (c.args[1] != "true" && c.args[1] != "false") p.Fail("expect active takes true or false");
}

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

void ExpectValue(Runner& r, const Command& c, const json& got) {
    if (!JsonNear(got, c.value)) r.ExpectFail(CompactJson(c.value), CompactJson(got));
}

void RunExpectField(Runner& r, const Command& c) { ExpectValue(r, c, FieldOf(r, c)); }
void RunExpectStatic(Runner& r, const Command& c) { ExpectValue(r, c, c.field->write(nullptr)); }

// `log` lines are `line` lines of the console: "[log] TEXT".
template <bool Log>
void RunExpectLine(Runner& r, const Command& c) {
    std::string line = Log ? "[log] " + c.args[0] : c.args[0];
    if (!r.FindLine(line, true)) r.ExpectFail("line " + line, "none");
}

template <bool Log>
void RunExpectNoLine(Runner& r, const Command& c) {
    std::string line = Log ? "[log] " + c.args[0] : c.args[0];
    if (r.FindLine(line, false)) r.ExpectFail("no line " + line, "it");
}

// ---- the window ----

void RunScreenshot(Runner& r, const Command& c) {
    r.Emit(r.host ? r.host->Screenshot(c.args[0]) : "[screenshot] " + c.args[0] + " skipped: headless");
}

// ---- ads ----

// The stand-ins' controls report what went wrong as a text; a script error at the line.
void Control(Runner& r, const std::string& why) {
    if (!why.empty()) r.Fail(why);
}

bool OnOff(ScriptParser& p, const Command& c, const std::string& word) {
    if (word != "on" && word != "off") p.UsageError(c);
    return word == "on";
}

void ParseAdsFill(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    if (std::string why = adcontrols::CheckKind(c.args[0]); !why.empty()) p.Fail(why);
    OnOff(p, c, c.args[1]);
}

void RunAdsFill(Runner& r, const Command& c) { Control(r, adcontrols::Fill(c.args[0], c.args[1] == "on")); }

void ParseAdsRewarded(ScriptParser& p, Command& c) {
    if (c.args.size() != 1 || (c.args[0] != "ready" && c.args[0] != "none")) p.UsageError(c);
}

void RunAdsRewarded(Runner& r, const Command& c) {
    Control(r, c.args[0] == "ready" ? adcontrols::RewardedReady() : adcontrols::RewardedNone());
}

void ParseAdsDelay(ScriptParser& p, Command& c) {
    p.Count(c, 1);
    c.number = p.Number(c.args[0], "ads delay");
    if (c.number < 0) p.Fail("ads delay takes seconds of 0 or more");
}

void RunAdsDelay(Runner& r, const Command& c) { Control(r, adcontrols::Delay(c.number)); }

void ParseAdsFail(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    if (std::string why = adcontrols::CheckFailure(c.args[0], c.args[1]); !why.empty()) p.Fail(why);
}

void RunAdsFail(Runner& r, const Command& c) { Control(r, adcontrols::FailNext(c.args[0], c.args[1])); }

void ParseAdsWatch(ScriptParser& p, Command& c) {
    p.Count(c, 1);
    if (!adcontrols::CheckWatch(c.args[0]).empty()) p.UsageError(c);
}

void RunAdsWatch(Runner& r, const Command& c) { Control(r, adcontrols::Watch(c.args[0])); }

// Nothing on screen: nothing to close.
void RunAdsClose(Runner&, const Command&) { adcontrols::Close(); }

void ParseAdsLocation(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    if (c.args[0] != "init") p.UsageError(c);
    OnOff(p, c, c.args[1]);
}

void RunAdsLocation(Runner& r, const Command& c) { Control(r, adcontrols::LocationInit(c.args[1] == "on")); }

using engine::TouchPhase;

// A command's rows stay together, in the order its usage lists them; neighbours that take the same
// arguments share one usage in error messages ("usage: print text|active|fill|pos PATH").
constexpr CommandRow kCommands[] = {
    {"wait", "", "SECONDS", ParseWait, RunFrames, "run ceil(SECONDS × fps − 1e-9) frames"},
    {"frames", "", "N", ParseFrames, RunFrames, "run N frames"},
    {"autoplay", "", "SECONDS", ParseWait, RunAutoplay,
     "play as a simple player would for the frames `wait SECONDS` runs, through the axes and taps on what is on "
     "screen only; `[bot] target|pickup|refuel|switch|hint|giveup PATH` at each change of goal; on "
     "return the axes read 0 (the bot's conventions: src/app/Bot.h)"},
    {"tap", "", "PATH", ParseCount<1>, RunTap,
     "a player's press of the button there: a tap at the centre of its rect in the next frame's input step, which "
     "the command runs; it presses the button only when the hit test finds it (or a child of it) there (`[tap] "
     "PATH ignored: inactive|no button|not interactable|not on screen|covered by OTHER` otherwise)"},
    {"click", "", "X Y", ParseClick, RunClick,
     "input: in the next frame's input step, press what is at canvas point X Y (1280×720, y down) as a click in the "
     "window does: the topmost node that takes taps, if it is an interactable button (`[click] X Y ignored: nothing "
     "there|not interactable` otherwise)"},
    {"call", "", "PATH TYPE.OP [ARG...]", ParseCall, RunCall,
     "run an operation as a scene hook would; arguments typed by the operation (numbers, strings, `true`/`false`, "
     "enumeration members by name, nodes as paths, lists as JSON)"},
    {"key", "down", "KEY", ParseKey, RunKeyDown, "input: the key is held from the next frame"},
    {"key", "up", "KEY", ParseKey, RunKeyUp, "input: the key is released in the next frame"},
    {"key", "press", "KEY", ParseKey, RunKeyPress,
     "input: the key is down in the next frame and released in the one after"},
    {"axis", "", "NAME VALUE", ParseAxis, RunAxis, "input: the axis reads VALUE from the next frame on"},
    {"touch", "began", "X Y [ID]", ParseTouch, RunTouch<TouchPhase::Began>,
     "input: touch ID (0 when not given) begins at X Y"},
    {"touch", "moved", "X Y [ID]", ParseTouch, RunTouch<TouchPhase::Moved>, "input: touch ID moves to X Y"},
    {"touch", "stationary", "X Y [ID]", ParseTouch, RunTouch<TouchPhase::Stationary>,
     "input: touch ID stays at X Y (what a held touch reads when untouched)"},
    {"touch", "ended", "X Y [ID]", ParseTouch, RunTouch<TouchPhase::Ended>,
     "input: touch ID ends at X Y (and is gone a frame later)"},
    {"mouse", "down", "N", ParseMouse, RunMouse<true>, "input: mouse button N goes down"},
    {"mouse", "up", "N", ParseMouse, RunMouse<false>, "input: mouse button N goes up"},
    {"link", "", "PATH NAME", ParseCount<2>, RunLink,
     "tap the named link of the rich-text label there (`[link] PATH NAME ignored: no such link` when its text has "
     "none)"},
    {"move", "", "PATH X Y Z", ParseMove, RunMove, "move a node (world space)"},
    {"face", "", "PATH X Y Z | face PATH PATH", ParseFace, RunFace,
     "turn a node towards a point or another node (world space)"},
    {"load", "", "NAME|INDEX", ParseLoad, RunLoad, "load a scene by name or build index"},
    {"pref", "set", "KEY INT", ParsePrefSet, RunPrefSet, "save an integer in the saved progress"},
    {"pref", "setf", "KEY FLOAT", ParsePrefSetf, RunPrefSetf, "save a float in the saved progress"},
    {"pref", "print", "KEY", ParseCount<1>, RunPrefPrint, "`[pref] KEY=VALUE` or `[pref] KEY missing`"},
    {"print", "scene", "", ParseCount<0>, RunPrintScene, "`[current] NAME`: the active scene"},
    {"print", "timescale", "", ParseCount<0>, RunPrintTimescale, "`[timescale] V`"},
    {"print", "text", "PATH", ParseCount<1>, RunPrintText, "`[text] PATH=TEXT`"},
    {"print", "active", "PATH", ParseCount<1>, RunPrintActive, "`[active] PATH=true|false` (the node's own flag)"},
    {"print", "fill", "PATH", ParseCount<1>, RunPrintFill, "`[fill] PATH=V`: the fill of the image there"},
    {"print", "pos", "PATH", ParseCount<1>, RunPrintPos, "`[pos] PATH=X Y Z` (world space)"},
    {"print", "field", "PATH TYPE.FIELD", ParsePrintField, RunPrintField, "`[field] PATH TYPE.FIELD=VALUE`"},
    {"print", "static", "TYPE.FIELD", ParsePrintStatic, RunPrintStatic, "`[static] TYPE.FIELD=VALUE`"},
    {"print", "material", "NAME", ParseCount<1>, RunPrintMaterial,
     "`[material] NAME=TEXTURE`: the texture the material asset wears now (`none` without one)"},
    {"expect", "pref", "KEY VALUE|missing", ParseExpectPref, RunExpectPref,
     "check a saved value (`missing`: no such key)"},
    {"expect", "scene", "NAME", ParseCount<1>, RunExpectScene,
     "check the active scene's name, as `print scene` shows it"},
    {"expect", "timescale", "V", ParseExpectTimescale, RunExpectTimescale, "check the time scale"},
    {"expect", "text", "PATH \"TEXT\"", ParseCount<2>, RunExpectText, "check the text there, as `print text` shows it"},
    {"expect", "active", "PATH true|false", ParseExpectActive, RunExpectActive, "check the node's own active flag"},
    {"expect", "fill", "PATH V", ParseExpectFill, RunExpectFill, "check the fill of the image there"},
    {"expect", "field", "PATH TYPE.FIELD VALUE", ParseExpectField, RunExpectField,
     "check a field of the component there"},
    {"expect", "static", "TYPE.FIELD VALUE", ParseExpectStatic, RunExpectStatic, "check a static field"},
    {"expect", "material", "NAME TEXTURE", ParseCount<2>, RunExpectMaterial,
     "check the texture of a material asset, as `print material` shows it"},
    {"expect", "line", "\"TEXT\"", ParseCount<1>, RunExpectLine<false>,
     "an output line equal to TEXT came after the last matched `expect line` (the start of the run at first); "
     "else `[fail] N: expected line TEXT, got none`"},
    {"expect", "noline", "\"TEXT\"", ParseCount<1>, RunExpectNoLine<false>,
     "no output line equal to TEXT came after the last matched `expect line`; "
     "else `[fail] N: expected no line TEXT, got it`"},
    {"expect", "log", "\"TEXT\"", ParseCount<1>, RunExpectLine<true>, "`expect line \"[log] TEXT\"`"},
    {"expect", "nolog", "\"TEXT\"", ParseCount<1>, RunExpectNoLine<true>, "`expect noline \"[log] TEXT\"`"},
    {"ads", "fill", "KIND on|off", ParseAdsFill, RunAdsFill,
     "later loads of KIND (banner, rectangle, interstitial, rewarded, native, location) succeed after the delay, "
     "or fail with \"No fill\" (NoAdFound for location); decided when a load completes. At start each kind "
     "fills as the boot scene's stand-in says (`AdSdk.fills`; in the game's, every kind, rewarded videos "
     "included)"},
    {"ads", "rewarded", "ready|none", ParseAdsRewarded, RunAdsRewarded,
     "ready: fill on for rewarded videos, and the current one is loaded at once (its loaded event comes in the "
     "next SDK step); none: fill off, and a loaded one is dropped"},
    {"ads", "delay", "SECONDS", ParseAdsDelay, RunAdsDelay,
     "the delay of later loads, in unscaled seconds, of both ad SDKs (1 at start)"},
    {"ads", "fail", "KIND MESSAGE", ParseAdsFail, RunAdsFail,
     "the next load of KIND to complete fails with MESSAGE (for location, the name of a load error: NoAdFound, "
     "NoConnection, ...)"},
    {"ads", "watch", "complete|close|twice", ParseAdsWatch, RunAdsWatch,
     "how the next rewarded video shown ends: watched (reward, then closed), closed early (closed only), or "
     "watched with its reward reported twice; later videos complete"},
    {"ads", "close", "", ParseCount<0>, RunAdsClose,
     "closes the full-screen ad on screen (of either SDK) as the player would; a rewarded video closed so "
     "grants nothing"},
    {"ads", "location", "init on|off", ParseAdsLocation, RunAdsLocation,
     "what LocationAdSdk answers when asked whether it is initialised (on at start)"},
    {"screenshot", "", "FILE", ParseCount<1>, RunScreenshot,
     "save the window as a PNG: `[screenshot] FILE saved`, or `[screenshot] FILE failed: WHY`; under `run`, "
     "`[screenshot] FILE skipped: headless`"},
};

}  // namespace

std::span<const CommandRow> CommandTable() { return kCommands; }

std::string Usage(const CommandRow& row) {
    std::string usage = row.name;
    if (*row.verb) usage += std::string(" ") + row.verb;
    if (*row.args) usage += std::string(" ") + row.args;
    return usage;
}

}  // namespace app
