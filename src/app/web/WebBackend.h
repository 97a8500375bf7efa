#pragma once

// The engine's backend in the browser page, on emscripten's html5 events and a WebGL2 context on
// the page's canvas (#canvas). Events arrive between frames and are handed to the game in the next
// input step, as the desktop window does:
//  - Fingers are touches (ids from 0, in the order they came down; several at once); a finger
//    lifted near where it came down is also a click at that canvas point, unless it came down on
//    an on-screen stick (InputKit::VirtualStick), which owns it. A button a finger or the left
//    mouse button went down on looks pressed until it comes up.
//  - A left click is `click X Y` at that point of the 1280x720 reference screen (a link of a
//    rich-text label there is tapped instead); the right button held drives "Mouse X"/"Mouse Y"
//    with the mouse's motion, the wheel "Mouse ScrollWheel".
//  - Keys follow the key map (app/KeyMap.h), named from the browser's key codes. Escape and the
//    browser's back gesture (the page turns it into Back()) are the phone's back key.
//  - A hidden page (another tab, the phone's screen off) pauses the game, as focus lost does.
//  - "[url] URL" lines open the link in a new tab, for http and https only.

#include <emscripten/html5.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/KeyMap.h"
#include "platform/engine/Backend.h"
#include "platform/engine/Input.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Object.h"

namespace engine {
class Button;
class Engine;
}  // namespace engine

namespace render {
class Renderer;
}

namespace web {

class WebSound;

// The browser's name of a key (KeyboardEvent.code: "KeyW", "ArrowUp", "Space") as the key map
// names it ("W", "Up", "Space"); "" for a key it does not know.
std::string KeyMapName(const std::string& code);
// Whether a link may open in a tab: http and https only, never script or data addresses.
bool OpensInTab(const std::string& url);

class WebBackend final : public engine::Backend {
   public:
    WebBackend(render::Renderer& renderer, WebSound* sound);
    // Listens to the page's events; the engine is the one whose buttons keys and taps press.
    void Attach(engine::Engine& engine);

    void PollInput(engine::Input& input) override;
    void Draw(const engine::Engine& engine) override;
    void Present() override {}
    bool QuitRequested() const override { return false; }

    // Draws the scene as it stands now, for a picture of it.
    void DrawNow(const engine::Engine& engine);
    // Between frames: the link taps of the last input step.
    void BetweenFrames();
    // While a full-screen ad covers the game: a tap on its close button closes it; the page shows it.
    void WhileCovered(const engine::Engine& engine);
    // The browser's back gesture: the back key, pressed for one frame.
    void Back() { backPresses++; }
    // An output line of the game: sounds and links.
    void HeardLine(const std::string& line);

    // What F9 does; while the bot plays it owns the sticks and taps, and the person's game input is
    // dropped (F9 and M still work).
    std::function<void()> onBot;
    bool botPlaying = false;
    // Lets go of every key and finger the person holds, between frames.
    void ReleaseAll(engine::Input& input);

    bool Paused() const { return hidden && !ignoreFocus; }
    bool ignoreFocus = false;   // scripts play on whether the page shows or not
    bool drawThisFrame = true;  // off for a frame that only catches up with real time
    double LastRenderSeconds() const { return renderSeconds; }

    // What the html5 callbacks queue; the input step hands it to the game.
    struct Event {
        enum Kind { FingerDown, FingerMove, FingerUp, MouseDown, MouseUp, MouseMove, Wheel, KeyDown, KeyUp } kind;
        long id = 0;         // a finger's identifier, or the mouse button (0 left, 1 right, 2 middle)
        float x = 0, y = 0;  // CSS pixels from the canvas's top left; the motion for MouseMove
        float dx = 0, dy = 0;
        std::string key;  // the key map's name
    };
    void Queue(Event e) { events.push_back(std::move(e)); }
    bool hidden = false;

   private:
    void Handle(const Event& e, engine::Input& input);
    void Key(const std::string& name, bool down, engine::Input& input);
    void Click(float x, float y, engine::Input& input);
    bool TapNamed(const char* name, engine::Input& input);
    void UpdateAxes(engine::Input& input);
    bool OnStick(float x, float y);
    int FreeTouchId() const;
    engine::Ref<engine::Button> HoldAt(float x, float y);
    void LetGoOfTouches(engine::Input& input);
    bool TapAd(float x, float y);
    // CSS pixels of the canvas to reference-screen coordinates.
    void ToReference(float cssX, float cssY, float& x, float& y) const;

    render::Renderer& renderer;
    WebSound* sound;
    engine::Engine* engine = nullptr;
    std::vector<Event> events;
    int backPresses = 0;
    bool backHeld = false;
    double renderSeconds = 0;

    std::set<const app::KeyBinding*> held;
    app::AxisMixer axes;
    bool rightHeld = false;
    int lastLauncher = -1;
    struct Finger {
        int id;
        float startX, startY, x, y;
        bool onStick;
        engine::Ref<engine::Button> held;
        bool begunNow = false;  // came down in the events of this input step
    };
    std::map<long, Finger> fingers;
    engine::Ref<engine::Button> mouseHeld;
    std::vector<engine::UiItem> items;
    struct PendingLink {
        engine::Ref<engine::Node> node;
        std::string name;
    };
    std::vector<PendingLink> pendingLinks;
};

}  // namespace web
