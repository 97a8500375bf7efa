#pragma once

// A hidden window on SDL's offscreen video driver, the renderer and backend over it, and an engine
// booted into a scene given as JSON text: tests read what was drawn back as pixels.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/window/Png.h"
#include "app/window/SdlBackend.h"
#include "app/window/WindowRenderer.h"
#include "game/GameTypes.h"
#include "platform/engine/Widgets.h"
#include "tests/platform/engine/EngineFixture.h"

namespace windowtest {

// Records what a button press or a link tap reached, as log lines.
class WindowProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<WindowProbe>& c) { c.Op("Pressed", &WindowProbe::Pressed); }
    void Pressed(std::string name) { Log("pressed " + name); }
};

struct Rgb {
    int r, g, b;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline bool Near(Rgb a, Rgb b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The colour at a pixel of a picture; (-1, -1, -1) outside it.
inline Rgb PixelAt(const window::Pixels& p, int x, int y) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return {-1, -1, -1};
    const uint8_t* px = &p.rgba[(size_t(y) * p.width + x) * 4];
    return {px[0], px[1], px[2]};
}

// The colour the renderer clears the output to, where nothing is drawn.
inline constexpr Rgb kGround{render::kGround.r, render::kGround.g, render::kGround.b};

class WindowFixture : public enginetest::EngineFixture {
   protected:
    WindowFixture() {
        RegisterGameTypes(engine::TypeRegistry::Global());
        engine::TypeRegistry::Global().Register<WindowProbe>("WindowProbe");
    }

    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    void OpenWindow(int width, int height) {
        backendOwned.reset();
        renderer.reset();
        window = std::make_unique<window::Window>(window::Window::Options{width, height, false, true});
        renderer = window::MakeRenderer(*window, assetsDir, rendererErrors);
        backendOwned = std::make_unique<window::SdlBackend>(*window, *renderer, nullptr, rendererErrors);
        backend = backendOwned.get();
    }

    // Boots the scene "Mission" with these build.json assets, drawn into a window of this size.
    void BootScene(const std::string& scene, int width = 1280, int height = 720, const std::string& assets = "{}") {
        OpenWindow(width, height);
        AddScene("Mission", scene);
        eng = std::make_unique<engine::Engine>(
            engine::EngineOptions{.scenes = &library,
                                  .prefs = prefs.get(),
                                  .output = [this](const std::string& line) { printed.push_back(line); },
                                  .backend = backend});
        std::vector<engine::LoadError> errors;
        eng->assets.Load(engine::json::parse(assets), "build.json", errors);
        ASSERT_TRUE(errors.empty()) << errors.front().ToString();
        backendOwned->Attach(*eng);
        eng->Boot();
    }

    window::Pixels Draw() {
        renderer->Draw(*eng);
        window::Pixels p;
        std::string why;
        EXPECT_TRUE(renderer->ReadPixels(p, why)) << why;
        return p;
    }

    static Rgb At(const window::Pixels& p, int x, int y) { return PixelAt(p, x, y); }

    // Pushes a left click at window pixel (x, y), as SDL would deliver it.
    void PushClick(int x, int y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = SDL_GetWindowID(window->sdlWindow);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
    }

    void PushKey(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(window->sdlWindow);
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
    }

    void TearDown() override {
        eng.reset();
        backendOwned.reset();
        renderer.reset();
        window.reset();
    }

    std::filesystem::path assetsDir = std::filesystem::path(STEELDUNE_SOURCE_DIR) / "tests/app/window/fixtures/assets";
    std::ostringstream rendererErrors;
    std::unique_ptr<window::Window> window;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<window::SdlBackend> backendOwned;
};

// A UI node pinned to the canvas's top-left corner at pixels [l, t, r, b], with more components.
inline std::string Pinned(const std::string& name, const std::string& rect, const std::string& components,
                          const std::string& children = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectLayout", "anchors": [0, 0, 0, 0], "offsets": )" +
           rect + "}" + (components.empty() ? "" : ", " + components) + "]" +
           (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}

inline std::string Canvas(const std::string& children, const std::string& canvas = "") {
    return R"({"nodes": [{"name": "Probe", "components": [{"type": "WindowProbe"}]},
        {"name": "Canvas", "components": [{"type": "Canvas")" +
           canvas + R"(}], "children": [)" + children + "]}]}";
}

inline std::string ImageOf(const std::string& color, const std::string& more = "") {
    return R"({"type": "Image", "color": )" + color + more + "}";
}

}  // namespace windowtest
