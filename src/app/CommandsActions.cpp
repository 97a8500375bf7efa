// The commands that act: frames, the bot, taps and clicks, calls, links, moves, loads, and the
// input a player gives (keys, axes, touches, the mouse).

#include <cmath>
#include <cstdint>

#include "app/Bot.h"
#include "app/CommandsParts.h"
#include "app/Monkey.h"
#include "platform/engine/KeyCodes.h"
#include "platform/engine/Widgets.h"

namespace app::commands {

using engine::json;
using engine::Node;

namespace {

void ParseXyz(ScriptParser& p, Command& c) {
    c.number = p.FloatNumber(c.args[1], "X");
    c.number2 = p.FloatNumber(c.args[2], "Y");
    c.number3 = p.FloatNumber(c.args[3], "Z");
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

}  // namespace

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

// The monkey, like the bot, looks before every frame and lets go when it stops.
void RunMonkey(Runner& r, const Command& c) {
    Monkey monkey(r.engine.Seed());
    for (int i = 0; i < c.count && !r.engine.app.QuitRequested(); ++i) {
        monkey.Step(r.engine);
        r.Frames(1);
    }
    monkey.Release(r.engine);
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

template void RunTouch<engine::TouchPhase::Began>(Runner&, const Command&);
template void RunTouch<engine::TouchPhase::Moved>(Runner&, const Command&);
template void RunTouch<engine::TouchPhase::Stationary>(Runner&, const Command&);
template void RunTouch<engine::TouchPhase::Ended>(Runner&, const Command&);
template void RunMouse<true>(Runner&, const Command&);
template void RunMouse<false>(Runner&, const Command&);

}  // namespace app::commands
