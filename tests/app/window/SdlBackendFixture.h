#pragma once

// A window whose scene has one button and a reader of the game's input, and the SDL events a person
// makes, pushed as SDL would deliver them.

#include <SDL.h>

#include <string>
#include <vector>

#include "app/window/Recorder.h"
#include "tests/app/window/WindowFixture.h"

namespace sdltest {

using windowtest::Canvas;
using windowtest::ImageOf;
using windowtest::Pinned;

// What the game reads of the keys and axes, each frame.
// Named apart from the runner tests' probe: one registry holds both in a process.
class InputProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<InputProbe>&) {}

   protected:
    void Update() override {
        const engine::Input& in = GetInput();
        std::string line = "V=" + std::to_string(int(in.GetAxis("Vertical"))) + " W=" + (in.GetKey("W") ? "1" : "0") +
                           " 119=" + (in.GetKey("119") ? "1" : "0");
        for (const auto& t : in.Touches()) line += " touch" + std::to_string(t.id) + "=" + std::to_string(int(t.phase));
        Log(line);
    }
};

class SdlBackendTest : public windowtest::WindowFixture {
   protected:
    SdlBackendTest() { engine::TypeRegistry::Global().Register<InputProbe>("SdlInputProbe"); }

    void BootWithButton() {
        BootScene(
            Canvas(
                Pinned(
                    "Btn", "[0, 0, 200, 200]",
                    ImageOf("[1, 1, 1]") +
                        R"(, {"type": "Button", "onClick": [{"target": "Probe", "component": "WindowProbe", "op": "Pressed", "args": ["Btn"]}]})") +
                R"(, {"name": "Reader", "components": [{"type": "SdlInputProbe"}]})"),
            1280, 720);
        backendOwned->recorder = &recorder;
        TakeLogs();
    }

    void Push(SDL_Event e) {
        e.window.windowID = SDL_GetWindowID(window->sdlWindow);
        SDL_PushEvent(&e);
    }
    void PushWindow(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = Uint8(what);
        Push(e);
    }
    void PushFinger(Uint32 type, float x, float y, SDL_FingerID id) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }

    void PushMouseButton(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }

    window::Recorder recorder{1, "Mission"};
};

}  // namespace sdltest
