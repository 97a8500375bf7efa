#pragma once

// The engine's backend in an SDL2 window: the input step reads the window's events, the render step
// draws the scene and shows it.
//
// Input, as the runner's commands give it (and as a recording writes it):
//  - A left click is `click X Y` in reference-screen coordinates, hit-tested in the frame's input
//    step; a click on a link of a rich-text label (topmost there) taps the link instead.
//  - Keys follow the key map (app/KeyMap.h): keys held for the game (one key, by its name, which
//    its code reads too), axes driven, buttons tapped (a tap is a click at the centre of the named
//    button as it is on screen).
//  - Mouse motion drives "Mouse X"/"Mouse Y" while the right button is held; the wheel drives
//    "Mouse ScrollWheel" for one frame. Mouse buttons are 0 left, 1 right, 2 middle.
//  - Fingers are touches (ids from 0, in the order they came down); a finger lifted near where it
//    came down is also a click, unless it came down on an on-screen stick (InputKit::VirtualStick),
//    which owns it. A left-button press on a stick is a touch too, moved by the drag, in place of a
//    click; a press anywhere else is the click it always is.
//  - A button the left mouse button or a finger went down on looks pressed (Button::Hold) until that
//    button or finger comes up.
//  - Focus lost, and the bot taking over, let go of every touch as of every key.
// Focus: a window that loses focus pauses the game (no frames) until focus comes back; a window
// that never had focus runs.

#include <SDL.h>

#include <array>
#include <functional>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/KeyMap.h"
#include "app/window/Window.h"
#include "platform/engine/Backend.h"
#include "platform/engine/Input.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Object.h"

namespace engine {
class Button;
class Engine;
class Input;
}  // namespace engine

namespace render {
class Renderer;
}

namespace window {

using render::Renderer;
class Recorder;
class SoundPlayer;

class SdlBackend final : public engine::Backend {
   public:
    SdlBackend(Window& window, Renderer& renderer, SoundPlayer* sound, std::ostream& err);
    // The engine whose buttons the keys tap; set once the engine is made.
    void Attach(engine::Engine& engine) { this->engine = &engine; }

    void PollInput(engine::Input& input) override;
    void Draw(const engine::Engine& engine) override;
    void Present() override;
    bool QuitRequested() const override { return quit; }

    // Runs between two frames, where the runner runs its commands: the link taps of the last input
    // step, so a recording replays them as `link` lines at the same point.
    void BetweenFrames();
    // Between two frames while a full-screen ad covers the game (the engine then neither reads input
    // nor draws): takes the window's events, a tap on the ad's close button closes it (recorded as
    // `ads close`), and the window shows the scene under the ad.
    void WhileCovered(const engine::Engine& engine);
    // After each frame: a covered frame, whose input step did not run, is counted here.
    void FrameDone() {
        if (!polled) ++framesBegun;
        polled = false;
    }
    // While the game is paused: takes the window's events (focus, closing) and drops input.
    void PumpWhilePaused(int waitMs);
    bool Paused() const { return focusLost && !ignoreFocus; }
    // Script runs play on whatever has focus.
    bool ignoreFocus = false;
    // Off for a frame that only catches up with real time: it runs, and is not drawn.
    bool drawThisFrame = true;
    // Where inputs are written as script lines; none when empty.
    Recorder* recorder = nullptr;
    // What F9 does.
    std::function<void()> onBot;
    // What F8 does.
    std::function<void()> onFreeCamera;
    // While the bot plays it owns the sticks and the taps: the person's game input is dropped
    // (F9, M and closing still work).
    bool botPlaying = false;
    // Lets go of every key and stick the person holds, between frames (before the bot takes over).
    void ReleaseAll(engine::Input& input);

    // Frames whose input step has run so far.
    uint64_t FramesBegun() const { return framesBegun; }
    // Seconds the last frame spent drawing and showing (0 for one not drawn).
    double LastRenderSeconds() const { return renderSeconds; }
    // Draws the scene as it stands now and saves it; false with the reason.
    bool Screenshot(const engine::Engine& engine, const std::string& file, std::string& why);
    // An output line of the game: "[audio] CLIP" plays the clip.
    void HeardLine(const std::string& line);

   private:
    void Handle(const SDL_Event& e, engine::Input& input);
    // A finger lifted, or the left button let go of a stick, whose touch began in this input step.
    bool EndsTouchBegunNow(const SDL_Event& e) const;
    void Key(const SDL_KeyboardEvent& e, engine::Input& input);
    // Lets go of a held key in the game's input, recorded at that frame.
    void ReleaseKey(const app::KeyBinding& key, engine::Input& input, uint64_t frames);
    void Click(float x, float y, engine::Input& input);
    void TapButton(const app::KeyBinding& key, engine::Input& input);
    bool TapNamed(const char* name, engine::Input& input);
    void UpdateAxes(engine::Input& input);
    // Whether a touch beginning at this reference-screen point would land on a stick.
    bool OnStick(float x, float y);
    int FreeTouchId() const;
    // Holds the button a pointer goes down on at this reference-screen point, if one is there.
    engine::Ref<engine::Button> HoldAt(float x, float y);
    // Ends every finger and the mouse's touch, as lifted where they are.
    void LetGoOfTouches(engine::Input& input, uint64_t frames);
    void QueueTouch(engine::Input& input, engine::TouchPhase phase, float x, float y, int id, uint64_t frames);
    // Window pixels to reference-screen coordinates.
    void ToReference(float windowX, float windowY, float& x, float& y) const;
    // A line for the recording, taking effect after that many frames.
    void Record(std::string line, uint64_t frames);
    void Record(std::string line) { Record(std::move(line), inputSlot); }
    // A tap on an ad: true when the ad took it.
    bool TapAd(float x, float y);

    Window& window;
    Renderer& renderer;
    SoundPlayer* sound;
    std::ostream& err;
    engine::Engine* engine = nullptr;
    bool quit = false;
    bool focusLost = false;
    bool drawn = false;
    bool polled = false;
    uint64_t inputSlot = 0;  // the frames after which what comes in now takes effect
    uint64_t framesBegun = 0;
    double renderSeconds = 0;
    uint64_t renderStart = 0;

    std::set<const app::KeyBinding*> held;
    app::AxisMixer axes;
    bool rightHeld = false;
    int lastLauncher = -1;
    struct Finger {
        int id;
        float startX, startY;
        float x, y;  // where it is now
        bool onStick;
        engine::Ref<engine::Button> held;
    };
    std::map<SDL_FingerID, Finger> fingers;
    std::set<int> begunNow;           // touch ids that began in this input step
    std::vector<SDL_Event> deferred;  // events the next input step takes first
    // The left button held after a press on a stick, as a touch: its id (-1 for none) and place.
    int mouseTouch = -1;
    float mouseTouchX = 0, mouseTouchY = 0;
    engine::Ref<engine::Button> mouseHeld;  // the button the left button went down on
    std::vector<engine::UiItem> items;
    struct PendingLink {
        engine::Ref<engine::Node> node;
        std::string name;
    };
    std::vector<PendingLink> pendingLinks;
};

}  // namespace window
