/*
 * Runs one session of the game in a window, from options to exit code. PlayCommand parses the
 * script, opens the game files and the recording, then builds window, renderer, sound, backend and
 * engine in that order. A runner plays the script through PlayHost, which paces each engine frame
 * by the clock and notes commands for the recorder; PlayUntilClosed then drives the same host for
 * a person. The backend's count of begun frames dates the recording, the bot's stretches and the
 * beforeFrame hook alike, so they agree.
 */
#include "app/window/Play.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "app/Bot.h"
#include "app/Commands.h"
#include "app/Format.h"
#include "app/FreeCamera.h"
#include "app/GameFiles.h"
#include "app/RunnerState.h"
#include "app/Script.h"
#include "app/window/FrameStats.h"
#include "app/window/Recorder.h"
#include "app/window/SdlBackend.h"
#include "app/window/SoundPlayer.h"
#include "app/window/WindowRenderer.h"
#include "game/GameTypes.h"
#include "platform/engine/Engine.h"
#include "platform/store/PrefStore.h"

namespace window {

using app::ErrorLine;
using app::GameFiles;
using app::OpenGameFiles;
using app::ReadScriptFile;

namespace {

// ParseScript is given the same rate as a plain 60 and StopBot divides by it, so a change here
// must be made in all three places.
constexpr double kStep = 1.0 / 60.0;
// After a stall (a breakpoint, a suspended laptop) the game catches up this much at most.
constexpr double kMaxLag = 0.25;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The window's side of a run: frames in real time, scripts against the window, the recording.
class PlayHost final : public app::RunnerHost {
   public:
    PlayHost(engine::Engine& eng, SdlBackend& backend, Recorder* recorder, const std::vector<std::string>& source,
             FrameStats& stats, std::ostream& err, std::function<void(uint64_t)> beforeFrame)
        : eng(eng),
          backend(backend),
          recorder(recorder),
          source(source),
          stats(stats),
          err(err),
          beforeFrame(std::move(beforeFrame)),
          last(Clock::now()) {}

    // One fixed step, once real time has given one: a frame that only catches up is not drawn.
    void Frame() override {
        // With 0.010 s in lag the loop sleeps the missing 0.0067 s, then measures again, because a
        // sleep may end early or late; only the clock decides when a step is due.
        for (;;) {
            Clock::time_point now = Clock::now();
            lag = std::min(lag + Seconds(now - last), kMaxLag);
            last = now;
            if (lag >= kStep) break;
            std::this_thread::sleep_for(std::chrono::duration<double>(kStep - lag));
        }
        // The remainder stays for the next call. A lag of 0.040 becomes 0.023, still a full step,
        // so this frame is not drawn; the next call leaves 0.007 and draws.
        lag -= kStep;
        if (beforeFrame) beforeFrame(backend.FramesBegun());
        backend.drawThisFrame = lag < kStep;
        backend.BetweenFrames();
        // Quitting is passed on here too, so the window can still be closed while something covers
        // the game.
        if (eng.IsCovered()) {
            backend.WhileCovered(eng);
            if (backend.QuitRequested()) eng.app.Quit();
        }
        if (bot) bot->Step(eng);
        // A covered frame does not reach the render step.
        const bool drawn = !eng.IsCovered();
        // Started after the wait and the bot's step, so the figures hold the engine's frame and
        // not the sleep.
        Clock::time_point start = Clock::now();
        eng.Frame();
        backend.FrameDone();
        stats.Add(Seconds(Clock::now() - start), backend.LastRenderSeconds(), drawn);
    }

    // F9: the bot takes over from the person, or hands back. A recording holds its stretch as one
    // autoplay line, which plays it again the same way.
    void ToggleBot() {
        if (!bot) {
            backend.ReleaseAll(eng.input);
            backend.botPlaying = true;
            bot.emplace();
            botFrom = backend.FramesBegun();
            // The length is unknown until the bot stops, so a placeholder keeps its position in
            // the recording and StopBot replaces it.
            if (recorder) botEntry = recorder->Pending(botFrom, "autoplay 0");
            err << "window: the bot plays (F9 hands back)\n";
            return;
        }
        StopBot();
    }
    // Does nothing without a bot, so PlayCommand can call it at the end whether or not one is
    // playing.
    void StopBot() {
        if (!bot) return;
        bot->Release(eng);
        bot.reset();
        backend.botPlaying = false;
        // A takeover at frame 1200 that ends at 1290 ran 90 frames and is recorded as 1.5 seconds
        // of autoplay.
        uint64_t frames = backend.FramesBegun() - botFrom;
        if (recorder) recorder->Replace(botEntry, "autoplay " + app::FormatDouble(double(frames) / 60), frames);
        err << "window: the bot stopped\n";
    }

    // Time that passed while paused is not caught up afterwards.
    void Rest() {
        last = Clock::now();
        lag = 0;
    }

    // Copies the script's own line into the recording, dated by the frames begun so far. An
    // autoplay line also passes its count, since it runs those frames itself.
    void BeforeCommand(const app::Command& c) override {
        if (!recording || !recorder) return;
        // Frames come from the frames the session ran; a screenshot changes nothing to replay.
        if (c.name == "wait" || c.name == "frames" || c.name == "screenshot") return;
        // Command lines count from 1 and the source vector from 0; a command whose line lies
        // outside the source is not recorded.
        if (c.line < 1 || size_t(c.line) > source.size()) return;
        recorder->At(backend.FramesBegun(), source[size_t(c.line) - 1], c.name == "autoplay" ? uint64_t(c.count) : 0);
    }

    std::string Screenshot(const std::string& file) override {
        std::string why;
        if (backend.Screenshot(eng, file, why)) return "[screenshot] " + file + " saved";
        return "[screenshot] " + file + " failed: " + why;
    }

    // Turned on only after the leading pref lines have run, because Recorder::Start writes those
    // as saved progress.
    bool recording = false;

   private:
    engine::Engine& eng;
    SdlBackend& backend;
    // Null when the session is not recorded.
    Recorder* recorder;
    const std::vector<std::string>& source;
    FrameStats& stats;
    std::ostream& err;
    std::function<void(uint64_t)> beforeFrame;
    Clock::time_point last;
    // Real time in seconds not yet turned into steps, never above kMaxLag: a stall of 2 s leaves
    // 0.25, or 15 steps.
    double lag = 0;
    std::optional<app::Bot> bot;
    uint64_t botFrom = 0;
    size_t botEntry = 0;
};

// Keeps blank lines as empty strings, so that entry n - 1 is line n of the script file, as
// BeforeCommand expects.
std::vector<std::string> SourceLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        lines.push_back(start == std::string::npos ? std::string() : line.substr(start));
    }
    return lines;
}

// The window, until it is closed or the game quits.
void PlayUntilClosed(engine::Engine& eng, SdlBackend& backend, PlayHost& host) {
    while (!eng.app.QuitRequested()) {
        // A paused game runs no frames. Resting the host on each pass keeps the pause out of lag,
        // so play resumes without a burst of steps.
        if (backend.Paused()) {
            backend.PumpWhilePaused(50);
            host.Rest();
            if (backend.QuitRequested()) eng.app.Quit();
            continue;
        }
        host.Frame();
    }
}

}  // namespace

// "1280x720" gives 1280 and 720. The outputs are written only once both halves are valid, so a
// refused text leaves them as they were.
bool ParseSize(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto read = [](std::string_view s, int& out) {
        auto r = std::from_chars(s.data(), s.data() + s.size(), out);
        // The whole half must be read, so "720p" fails on its last letter; an empty half fails
        // too.
        return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= 64 && out <= 16384;
    };
    std::string_view all(text);
    int w = 0, h = 0;
    if (!read(all.substr(0, x), w) || !read(all.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

int PlayCommand(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    // Comes first because ParseScript is handed this registry.
    RegisterGameTypes(engine::TypeRegistry::Global());
    app::Script script;
    std::vector<std::string> source;
    if (!options.scriptFile.empty()) {
        std::optional<std::string> text = ReadScriptFile(options.scriptFile, "play", err);
        if (!text) return 2;
        try {
            script = app::ParseScript(*text, options.scriptFile, engine::TypeRegistry::Global(), 60);
        } catch (const app::ScriptError& e) {
            ErrorLine(err, e.what());
            return 2;
        }
        source = SourceLines(*text);
    }

    std::optional<GameFiles> files = OpenGameFiles(options.scenes, options.scene, options.data, "play", err);
    if (!files) return 2;
    auto& [library, prefs] = *files;
    std::filesystem::path assets = options.assets;
    if (assets.empty()) {
        std::filesystem::path scenes = options.scenes;
        // With a trailing slash the file name is empty, and parent_path would only drop the slash.
        // Taking it once here makes "game/scenes/" and "game/scenes" both lead to "game/assets".
        if (scenes.filename().empty()) scenes = scenes.parent_path();  // "scenes/"
        assets = scenes.parent_path() / "assets";
    }

    // The recording is opened before the session, so a path that cannot take it is said at once.
    std::unique_ptr<Recorder> recorder;
    if (!options.recordFile.empty()) {
        recorder =
            std::make_unique<Recorder>(options.seed, options.scene.empty() ? library->At(0).name : options.scene);
        std::string why;
        if (!recorder->Open(options.recordFile, why)) {
            ErrorLine(err, "steeldune play: --record " + options.recordFile + ": " + why);
            return 2;
        }
    }
    int code = 0;
    try {
        Window window({.width = options.width,
                       .height = options.height,
                       .fullscreen = options.fullscreen,
                       .hidden = options.hidden});
        std::unique_ptr<render::Renderer> drawing = MakeRenderer(window, assets, err);
        render::Renderer& renderer = *drawing;
        SoundPlayer sound(assets, err);
        SdlBackend backend(window, renderer, &sound, err);
        // A scripted run must not depend on window focus; the flag is cleared below when a person
        // takes over.
        backend.ignoreFocus = !options.scriptFile.empty();

        app::Output output(out);
        backend.recorder = recorder.get();
        FrameStats stats(err, options.stats);
        try {
            engine::Engine eng({.scenes = library.get(),
                                .prefs = prefs.get(),
                                .seed = options.seed,
                                .fixedStep = kStep,
                                .output =
                                    [&](const std::string& line) {
                                        output.Emit(line);
                                        backend.HeardLine(line);
                                    },
                                .backend = &backend});
            backend.Attach(eng);
            PlayHost host(eng, backend, recorder.get(), source, stats, err, options.beforeFrame);
            // Both callbacks refer to locals of this block, which end before the backend does, so
            // they may fire only while the block runs.
            backend.onBot = [&] { host.ToggleBot(); };
            app::FreeCamera freeCamera;
            backend.onFreeCamera = [&] { err << freeCamera.Toggle(eng) << '\n'; };
            app::Runner runner(eng, script, output);
            runner.host = &host;
            // Only the leading pref commands run here, before Boot, so the first scene and the
            // recording both start from that progress.
            bool going = runner.Run(0, script.topPrefs);
            if (recorder) recorder->Start(*prefs);
            host.recording = true;
            if (going) {
                eng.Boot(options.scene);
                output.Flush();
                if (!eng.app.QuitRequested()) going = runner.Run(script.topPrefs, script.commands.size());
            }
            bool scripted = !options.scriptFile.empty();
            // Read before the live loop, so the exit code speaks for the script alone.
            code = runner.AnyFailed() ? 1 : 0;
            if (going && (!scripted || options.keepOpen)) {
                backend.ignoreFocus = false;
                PlayUntilClosed(eng, backend, host);
            }
            // Settles a stretch the bot is still playing, which must happen before Finish.
            host.StopBot();
            output.Flush();
        } catch (const app::ScriptError& e) {
            out.flush();
            ErrorLine(err, e.what());
            code = 2;
        }
        std::string why;
        // A script error also arrives here, so its recording is still finished; the outer handlers
        // return without this step.
        if (recorder && !recorder->Finish(backend.FramesBegun(), why)) {
            ErrorLine(err, "steeldune play: --record " + options.recordFile + ": " + why);
            code = 2;
        }
    } catch (const WindowError& e) {
        ErrorLine(err, std::string("steeldune play: ") + e.what());
        return 2;
    } catch (const render::RenderError& e) {
        ErrorLine(err, std::string("steeldune play: ") + e.what());
        return 2;
    } catch (const engine::SceneLoadError& e) {
        out.flush();
        for (const auto& le : e.errors) err << le.ToString() << '\n';
        return 2;
    } catch (const store::StoreError& e) {
        out.flush();
        ErrorLine(err, std::string("steeldune play: saved progress: ") + e.what());
        return 2;
    }
    out.flush();
    return code;
}

}  // namespace window
