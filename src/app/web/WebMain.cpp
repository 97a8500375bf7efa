// The game in the browser. The page (web/index.html) calls main once its files are loaded, with the
// arguments of its address: --script FILE (a runner script the page fetched into the virtual file
// system), --seed N and --scene NAME. A script plays against the live page as `steeldune play
// --script` plays against the window (waits last real time; Asyncify hands the browser its turn
// between frames); then, or at once without one, emscripten's main loop runs the game on the page's
// animation frames until it quits. Output lines go to the browser's console.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "app/Bot.h"
#include "app/Commands.h"
#include "app/Format.h"
#include "app/GameFiles.h"
#include "app/RunnerState.h"
#include "app/Script.h"
#include "app/web/WebBackend.h"
#include "app/web/WebSound.h"
#include "game/GameTypes.h"
#include "platform/engine/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/store/PrefStore.h"

// clang-format off
EM_JS(void, sd_page_event, (const char* what, int code), {
    if (Module.onGameEvent) Module.onGameEvent(UTF8ToString(what), code);
});
// Whoever takes the page's picture (the tests, through the DevTools protocol) says so here.
EM_JS(int, sd_screenshot_taken, (), {
    if (!Module.sdScreenshotTaken) return 0;
    Module.sdScreenshotTaken = false;
    return 1;
});
// clang-format on

namespace {

constexpr double kStep = 1.0 / 60.0;
// After a stall (a tab in the background, a debugger) the game catches up this much at most.
constexpr double kMaxLag = 0.25;

double Now() { return emscripten_get_now() / 1000; }

// Frames in real time on the engine's fixed step: for a script (blocking, yielding to the browser
// through Asyncify) and for the main loop (as many steps as the animation frame is due).
class WebHost final : public app::RunnerHost {
   public:
    WebHost(engine::Engine& eng, web::WebBackend& backend) : eng(eng), backend(backend), last(Now()) {}

    void Frame() override {
        bool yielded = false;
        for (;;) {
            double now = Now();
            lag = std::min(lag + (now - last), kMaxLag);
            last = now;
            // A frame that will be drawn waits for the browser's turn at least once, so the page
            // shows it and its events come in, however slow the drawing is.
            if (lag >= kStep && (yielded || lag - kStep >= kStep)) break;
            emscripten_sleep(lag >= kStep ? 0 : unsigned(std::max(1.0, (kStep - lag) * 1000)));
            yielded = true;
        }
        lag -= kStep;
        Step(lag < kStep);
    }
    void BeforeCommand(const app::Command&) override {}
    // The page cannot write files: the frame is drawn and shown, "[screenshot] FILE ready" printed,
    // and the script waits (10 s at most) for whoever watches the console to take the picture.
    std::string Screenshot(const std::string& file) override {
        backend.DrawNow(eng);
        std::cout << "[screenshot] " << file << " ready" << std::endl;
        for (int waited = 0; waited < 10000; waited += 20) {
            emscripten_sleep(20);
            if (sd_screenshot_taken()) return "[screenshot] " + file + " saved";
        }
        return "[screenshot] " + file + " failed: nobody took it (the page's pictures are taken from outside)";
    }

    // F9: the bot takes over from the person, or hands back.
    void ToggleBot() {
        if (bot) {
            bot->Release(eng);
            bot.reset();
            backend.botPlaying = false;
            std::cerr << "web: the bot stopped\n";
            return;
        }
        backend.ReleaseAll(eng.input);
        backend.botPlaying = true;
        bot.emplace();
        std::cerr << "web: the bot plays (F9 hands back)\n";
    }

    // One animation frame of the main loop: the steps real time has given, the last one drawn.
    void Tick() {
        double now = Now();
        if (backend.Paused()) {
            last = now;
            lag = 0;
            return;
        }
        lag = std::min(lag + (now - last), kMaxLag);
        last = now;
        while (lag >= kStep && !eng.app.QuitRequested()) {
            lag -= kStep;
            Step(lag < kStep);
        }
    }

   private:
    void Step(bool draw) {
        backend.drawThisFrame = draw;
        backend.BetweenFrames();
        if (eng.IsCovered()) backend.WhileCovered(eng);
        if (bot) bot->Step(eng);
        eng.Frame();
    }

    engine::Engine& eng;
    web::WebBackend& backend;
    double last;
    double lag = 0;
    std::optional<app::Bot> bot;
};

struct Game {
    std::unique_ptr<engine::SceneLibrary> library;
    std::unique_ptr<store::PrefStore> prefs;
    std::unique_ptr<render::Renderer> renderer;
    web::WebSound sound;
    std::unique_ptr<web::WebBackend> backend;
    std::unique_ptr<app::Output> output;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<WebHost> host;
};
Game* game = nullptr;

void MainLoop() {
    if (game->engine->app.QuitRequested()) {
        emscripten_cancel_main_loop();
        game->output->Flush();
        sd_page_event("quit", 0);
        return;
    }
    game->host->Tick();
    game->output->Flush();
}

bool MakeContext(std::ostream& err) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_TRUE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attrs);
    if (context <= 0) {
        err << "steeldune: this browser gives no WebGL2 context (error " << context << ")\n";
        return false;
    }
    emscripten_webgl_make_context_current(context);
    return true;
}

struct Arguments {
    std::string script, scene;
    uint64_t seed = 1;
};

std::optional<Arguments> Parse(int argc, char** argv, std::ostream& err) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--script" && hasValue) {
            args.script = argv[++i];
        } else if (a == "--scene" && hasValue) {
            args.scene = argv[++i];
        } else if (a == "--seed" && hasValue) {
            char* end = nullptr;
            args.seed = std::strtoull(argv[++i], &end, 10);
            if (*end != '\0' || *argv[i] == '\0' || *argv[i] == '-') {
                err << "steeldune: seed " << argv[i] << ": expected a whole number\n";
                return std::nullopt;
            }
        } else {
            err << "steeldune: unknown argument " << a << " (the page passes script, scene and seed)\n";
            return std::nullopt;
        }
    }
    return args;
}

int Start(const Arguments& args) {
    RegisterGameTypes(engine::TypeRegistry::Global());
    app::Script script;
    if (!args.script.empty()) {
        std::optional<std::string> text = app::ReadScriptFile(args.script, "web", std::cerr);
        if (!text) return 2;
        try {
            script = app::ParseScript(*text, args.script, engine::TypeRegistry::Global(), 60);
        } catch (const app::ScriptError& e) {
            app::ErrorLine(std::cerr, e.what());
            return 2;
        }
    }
    std::optional<app::GameFiles> files = app::OpenGameFiles("/scenes", args.scene, "steeldune", "web", std::cerr);
    if (!files) return 2;
    if (!MakeContext(std::cerr)) return 2;

    game = new Game();  // lives as long as the page
    game->library = std::move(files->library);
    game->prefs = std::move(files->prefs);
    auto read = [](const std::string& file, render::Image&, std::string& why) {
        why = file + ": the browser build reads no image files (textures are colours and noise)";
        return false;
    };
    auto size = [](int& width, int& height) { emscripten_get_canvas_element_size("#canvas", &width, &height); };
    game->renderer = std::make_unique<render::Renderer>(read, size, std::cerr);
    game->backend = std::make_unique<web::WebBackend>(*game->renderer, &game->sound);
    game->backend->ignoreFocus = !args.script.empty();
    game->output = std::make_unique<app::Output>(std::cout);
    web::WebBackend& backend = *game->backend;
    app::Output& output = *game->output;
    game->engine =
        std::make_unique<engine::Engine>(engine::EngineOptions{.scenes = game->library.get(),
                                                               .prefs = game->prefs.get(),
                                                               .seed = args.seed,
                                                               .fixedStep = kStep,
                                                               .output =
                                                                   [&output, &backend](const std::string& line) {
                                                                       output.Emit(line);
                                                                       backend.HeardLine(line);
                                                                   },
                                                               .backend = &backend});
    engine::Engine& eng = *game->engine;
    backend.Attach(eng);
    game->host = std::make_unique<WebHost>(eng, backend);
    backend.onBot = [] { game->host->ToggleBot(); };

    int code = 0;
    try {
        app::Runner runner(eng, script, output);
        runner.host = game->host.get();
        bool going = runner.Run(0, script.topPrefs);
        if (going) {
            eng.Boot(args.scene);
            output.Flush();
            if (!eng.app.QuitRequested()) going = runner.Run(script.topPrefs, script.commands.size());
        }
        code = runner.AnyFailed() ? 1 : 0;
        output.Flush();
    } catch (const app::ScriptError& e) {
        output.Flush();
        app::ErrorLine(std::cerr, e.what());
        code = 2;
    }
    if (!args.script.empty()) {
        std::cout << "[web] script done " << code << std::endl;
        sd_page_event("script", code);
    }
    backend.ignoreFocus = false;
    sd_page_event("playing", 0);
    emscripten_set_main_loop(MainLoop, 0, 1);
    return code;
}

}  // namespace

// The page's back gesture (a history entry it pushed, popped).
extern "C" EMSCRIPTEN_KEEPALIVE void sd_back() {
    if (game && game->backend) game->backend->Back();
}

// One line of the runner's reading commands (print, expect) against the live game, or `locate PATH`:
// where a finger presses the button there, "[locate] PATH X Y" on the reference screen. The tests
// find buttons so, and tap them with the browser's own touches. The lines it printed, joined by
// newlines; the string lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sd_query(const char* text) {
    static std::string result;
    result.clear();
    if (!game || !game->engine) return "[query] the game has not started";
    engine::Engine& eng = *game->engine;
    std::string line = text;
    const bool locate = line.rfind("locate ", 0) == 0;
    try {
        app::Script script = app::ParseScript(locate ? "print active " + line.substr(7) : line, "query",
                                              engine::TypeRegistry::Global(), 60);
        for (const app::Command& c : script.commands)
            if (c.name != "print" && c.name != "expect") return "[query] only print and expect read the game";
        std::ostringstream sink;
        app::Output output(sink);
        app::Runner runner(eng, script, output);
        runner.Run(0, script.commands.size());
        if (locate && !script.commands.empty()) {
            const std::string& path = script.commands[0].args.at(0);
            engine::TapTarget target = eng.ui.TapTargetOf(eng, *runner.Resolve(path));
            result = target ? "[locate] " + path + " " + app::FormatFloat(target.x) + " " + app::FormatFloat(target.y)
                            : "[locate] " + path + " not pressable: " + target.whyNot;
        } else {
            for (const std::string& l : output.lines) result += (result.empty() ? "" : "\n") + l;
        }
    } catch (const std::exception& e) {
        result = std::string("[query] ") + e.what();
    }
    return result.c_str();
}

int main(int argc, char** argv) {
    std::optional<Arguments> args = Parse(argc, argv, std::cerr);
    if (!args) {
        sd_page_event("failed", 2);
        return 2;
    }
    try {
        int code = Start(*args);
        sd_page_event("failed", code);
        return code;
    } catch (const engine::SceneLoadError& e) {
        for (const auto& le : e.errors) std::cerr << le.ToString() << '\n';
    } catch (const render::RenderError& e) {
        std::cerr << "steeldune: " << e.what() << '\n';
    } catch (const store::StoreError& e) {
        std::cerr << "steeldune: saved progress: " << e.what() << '\n';
    }
    sd_page_event("failed", 2);
    return 2;
}
