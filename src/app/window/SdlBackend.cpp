/*
 * Turns SDL's events into the engine's input, and puts drawn frames and sounds out. PollInput
 * opens a frame and passes events to Handle, which moves positions to reference-screen pixels,
 * queues touches, clicks and mouse buttons on the engine's input, and records them under the frame
 * they take effect in. A click is offered to the ads first, then to text links, then to the game;
 * link taps wait for BetweenFrames. PumpWhilePaused and WhileCovered drain the same SDL queue in
 * place of PollInput. Present shows something only after a Draw that drew.
 */
#include "app/window/SdlBackend.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "app/Format.h"
#include "app/KeyMap.h"
#include "app/window/Png.h"
#include "app/window/Recorder.h"
#include "app/window/SoundPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/InputKit.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/AdControls.h"

namespace window {

namespace {

// A finger lifted within this many reference pixels of where it came down taps.
constexpr float kTapSlop = 12;

std::string Number(float v) { return app::FormatFloat(v); }

// SDL numbers the buttons left 1, middle 2, right 3; the engine's order here is left 0, right 1,
// middle 2. Handle drops a button that gives -1.
int MouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

SdlBackend::SdlBackend(Window& window, Renderer& renderer, SoundPlayer* sound, std::ostream& err)
    : window(window), renderer(renderer), sound(sound), err(err) {}

// Does nothing without a recorder, so callers needn't check for one.
void SdlBackend::Record(std::string line, uint64_t frames) {
    if (recorder) recorder->At(frames, std::move(line));
}

void SdlBackend::PollInput(engine::Input& input) {
    ++framesBegun;
    polled = true;
    inputSlot = framesBegun - 1;  // what comes in now takes effect in this frame
    std::vector<SDL_Event> now;
    // Events held back by the last frame go ahead of the new ones, which keeps them in the order
    // they happened.
    now.swap(deferred);
    for (SDL_Event e; SDL_PollEvent(&e);) now.push_back(e);
    begunNow.clear();
    for (size_t i = 0; i < now.size(); ++i) {
        // The game reads one phase a touch a frame: a touch that began in this frame is still beginning
        // when it moves, and its end waits for the next frame, with all that came after.
        if (EndsTouchBegunNow(now[i])) {
            // With down, move, up, down in one poll, the first two are handled now; the up and the
            // second down wait. In the next frame begunNow starts empty, so that up goes through.
            deferred.assign(now.begin() + long(i), now.end());
            break;
        }
        Handle(now[i], input);
    }
    // Comes after the loop, so the motion and wheel that Handle added up in this poll are already
    // in axes.
    if (!botPlaying) UpdateAxes(input);
}

// begunNow holds the engine's touch ids, so a finger is first looked up by its SDL id. An unknown
// finger gives false and Handle ignores it. A left release counts only while the mouse is acting
// as a touch.
bool SdlBackend::EndsTouchBegunNow(const SDL_Event& e) const {
    if (e.type == SDL_FINGERUP) {
        auto it = fingers.find(e.tfinger.fingerId);
        return it != fingers.end() && begunNow.count(it->second.id);
    }
    return e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID &&
           mouseTouch >= 0 && begunNow.count(mouseTouch);
}

void SdlBackend::ReleaseAll(engine::Input& input) {
    for (const app::KeyBinding* k : held) ReleaseKey(*k, input, framesBegun);
    held.clear();
    LetGoOfTouches(input, framesBegun);
    axes.Release(input,
                 [&](const std::string& axis, float) { Record("axis " + Recorder::Token(axis) + " 0", framesBegun); });
}

// Carries out the link taps Click has queued. The list is swapped out first, so a link queued
// during a tap waits for the next call instead of changing the list being walked.
void SdlBackend::BetweenFrames() {
    if (!engine) return;
    std::vector<PendingLink> links;
    links.swap(pendingLinks);
    for (const PendingLink& link : links) {
        // The node may have gone since the click, or through an earlier link in this list; such a
        // link is skipped and leaves no line in the recording.
        engine::Node* node = link.node.Get();
        auto* label = node ? node->GetComponent<engine::LinkText>() : nullptr;
        if (!label) continue;
        Record("link " + Recorder::Token(node->Path()) + " " + Recorder::Token(link.name), framesBegun);
        engine->Guard("LinkText", "TapLink", [&] { label->TapLink(link.name); });
        // Runs after each tapped link, not once at the end, so the next link's node is looked up
        // in the scene as this tap left it.
        engine->CompletePendingLoad();
    }
}

// Waits up to waitMs for a first event, then drains the rest without waiting. Only quitting and
// regained focus are acted on; other events are dropped, which is why Handle lets go of keys and
// touches as soon as focus is lost.
void SdlBackend::PumpWhilePaused(int waitMs) {
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, waitMs)) return;
    do {
        if (e.type == SDL_QUIT) quit = true;
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focusLost = false;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
        }
    } while (SDL_PollEvent(&e));
}

void SdlBackend::Handle(const SDL_Event& e, engine::Input& input) {
    uint64_t frames = inputSlot;
    switch (e.type) {
        case SDL_QUIT: quit = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                focusLost = true;
                // Keys let go while the game waits would stay held in it.
                for (const app::KeyBinding* k : held) ReleaseKey(*k, input, frames);
                held.clear();
                LetGoOfTouches(input, frames);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                focusLost = false;
            } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                quit = true;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: Key(e.key, input); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also makes mouse events out of touches. Fingers have their own cases below, so
            // taking these too would count one touch twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || botPlaying) break;
            int b = MouseButton(e.button.button);
            if (b < 0) break;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            input.QueueMouse(b, down);
            Record(std::string("mouse ") + (down ? "down " : "up ") + std::to_string(b), frames);
            if (b == 1) rightHeld = down;
            if (b != 0) break;
            float x, y;
            ToReference(float(e.button.x), float(e.button.y), x, y);
            if (down && mouseTouch < 0 && OnStick(x, y)) {
                // Set before QueueTouch, which saves the position for LetGoOfTouches only when the
                // id equals mouseTouch.
                mouseTouch = FreeTouchId();
                QueueTouch(input, engine::TouchPhase::Began, x, y, mouseTouch, frames);
            } else if (down) {
                // Lets go of a button still held from an earlier press before mouseHeld is
                // overwritten. The mouse clicks on the press, while a finger clicks when it lifts.
                AdViews::LetGo(mouseHeld);
                mouseHeld = HoldAt(x, y);
                Click(x, y, input);
            } else {
                AdViews::LetGo(mouseHeld);
                if (mouseTouch >= 0) {
                    QueueTouch(input, engine::TouchPhase::Ended, x, y, mouseTouch, frames);
                    mouseTouch = -1;
                }
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || botPlaying) break;
            if (rightHeld) {
                // Adds up, since several motions can come in one poll: 3 and then 4 make 7.
                axes.mouseDx += float(e.motion.xrel);
                axes.mouseDy += float(e.motion.yrel);
            }
            if (mouseTouch >= 0) {
                float x, y;
                ToReference(float(e.motion.x), float(e.motion.y), x, y);
                QueueTouch(input, engine::TouchPhase::Moved, x, y, mouseTouch, frames);
            }
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID && !botPlaying) axes.wheel += e.wheel.preciseY;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (botPlaying) break;
            int w = 0, h = 0;
            SDL_GetWindowSize(window.sdlWindow, &w, &h);
            float x, y;
            // SDL gives finger positions as fractions of the window, so 0.5 in a window 800 wide
            // is 400 before the change to reference pixels.
            ToReference(e.tfinger.x * float(w), e.tfinger.y * float(h), x, y);
            auto it = fingers.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (it != fingers.end()) break;
                // Whether the stick owns the finger is settled here for as long as it stays down,
                // even if it slides off the stick or onto it.
                it = fingers.emplace(e.tfinger.fingerId, Finger{FreeTouchId(), x, y, x, y, OnStick(x, y), {}}).first;
                if (!it->second.onStick) it->second.held = HoldAt(x, y);
            } else if (it == fingers.end()) {
                // A finger with no known start, such as one still down after losing focus cleared
                // the list, is ignored until it comes down again.
                break;
            }
            engine::TouchPhase p = e.type == SDL_FINGERDOWN     ? engine::TouchPhase::Began
                                   : e.type == SDL_FINGERMOTION ? engine::TouchPhase::Moved
                                                                : engine::TouchPhase::Ended;
            Finger& f = it->second;
            f.x = x;
            f.y = y;
            QueueTouch(input, p, x, y, f.id, frames);
            // Only the two ends count, not the path between. Down at (100, 100) and up at (108,
            // 106) is 10 pixels apart and taps; up at (110, 110) is about 14 and doesn't. The tap
            // is worked out before the erase, which leaves f dangling.
            if (e.type == SDL_FINGERUP) {
                // A finger the stick owns was the stick's from the start: lifting it taps nothing.
                bool tap = !f.onStick && std::hypot(x - f.startX, y - f.startY) <= kTapSlop;
                AdViews::LetGo(f.held);
                fingers.erase(it);
                if (tap) Click(x, y, input);
            }
            break;
        }
        default: break;
    }
}

// True means an ad took the tap, and Click then passes it to neither a link nor the game. Without
// an engine there is no ad to hit.
bool SdlBackend::TapAd(float x, float y) {
    switch (engine ? AdViews::HitTest(*engine, x, y) : AdViews::Tap::None) {
        case AdViews::Tap::None: return false;
        case AdViews::Tap::OnAd: return true;
        case AdViews::Tap::Close:
            Record("ads close");
            adcontrols::Close();
            return true;
    }
    return false;
}

void SdlBackend::WhileCovered(const engine::Engine& eng) {
    // The frame under way has had its input, so what comes in now belongs to the next. With
    // framesBegun at 5, PollInput used slot 4; this uses 5, the slot the next PollInput will work
    // in.
    inputSlot = framesBegun;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit = true;
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focusLost = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focusLost = false;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
        }
        // Window events above still count while the bot plays; only the player's mouse and fingers
        // are ignored.
        if (botPlaying) continue;
        float x = 0, y = 0;
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
            e.button.which != SDL_TOUCH_MOUSEID) {
            ToReference(float(e.button.x), float(e.button.y), x, y);
            TapAd(x, y);
        } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
            AdViews::LetGo(mouseHeld);
            if (mouseTouch < 0 || !engine) continue;
            // The game reads it once the ad has gone: a stick held when the ad came up lets go.
            ToReference(float(e.button.x), float(e.button.y), x, y);
            QueueTouch(engine->input, engine::TouchPhase::Ended, x, y, mouseTouch, inputSlot);
            mouseTouch = -1;
        } else if (e.type == SDL_FINGERUP) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window.sdlWindow, &w, &h);
            ToReference(e.tfinger.x * float(w), e.tfinger.y * float(h), x, y);
            if (auto it = fingers.find(e.tfinger.fingerId); it != fingers.end() && engine) {
                QueueTouch(engine->input, engine::TouchPhase::Ended, x, y, it->second.id, inputSlot);
                AdViews::LetGo(it->second.held);
                fingers.erase(it);
            }
            // Here a lifted finger taps the ad wherever it came down, with no slop check, and the
            // tap never goes on to the game.
            TapAd(x, y);
        }
    }
    if (!drawThisFrame) return;
    renderer.Draw(eng);
    SDL_GL_SwapWindow(window.sdlWindow);
}

void SdlBackend::Click(float x, float y, engine::Input& input) {
    if (TapAd(x, y)) return;
    if (engine)
        if (const render::LinkArea* link = renderer.LinkAt(*engine, x, y)) {
            // Kept as a Ref because the node may be gone by the time BetweenFrames taps the link,
            // which is also when the tap is recorded.
            pendingLinks.push_back({engine::Ref<engine::Node>(&link->label->GetNode()), link->name});
            return;
        }
    input.QueueClick(x, y);
    Record("click " + Number(x) + " " + Number(y));
}

// An ad lying over the stick wins, so a press there isn't taken as a stick touch.
bool SdlBackend::OnStick(float x, float y) {
    return engine && AdViews::HitTest(*engine, x, y) == AdViews::Tap::None && InputKit::VirtualStick::At(*engine, x, y);
}

// Gives the lowest id that neither the mouse nor a finger is using: with the mouse on 0 and a
// finger on 1 it gives 2, and 0 is given out again once the mouse lets go.
int SdlBackend::FreeTouchId() const {
    int id = 0;
    auto taken = [&](int candidate) {
        return candidate == mouseTouch ||
               std::any_of(fingers.begin(), fingers.end(), [&](const auto& f) { return f.second.id == candidate; });
    };
    while (taken(id)) ++id;
    return id;
}

void SdlBackend::QueueTouch(engine::Input& input, engine::TouchPhase phase, float x, float y, int id, uint64_t frames) {
    if (id == mouseTouch) {
        mouseTouchX = x;
        mouseTouchY = y;
    }
    if (phase == engine::TouchPhase::Began) begunNow.insert(id);
    // The move still carries its new position but goes out as Began, so the game doesn't miss the
    // start. The recording below gets the phase as sent, not as SDL reported it.
    if (phase == engine::TouchPhase::Moved && begunNow.count(id)) phase = engine::TouchPhase::Began;
    input.QueueTouch(phase, x, y, id);
    const char* name = phase == engine::TouchPhase::Began   ? "began"
                       : phase == engine::TouchPhase::Moved ? "moved"
                       : phase == engine::TouchPhase::Ended ? "ended"
                                                            : "stationary";
    Record(std::string("touch ") + name + " " + Number(x) + " " + Number(y) + " " + std::to_string(id), frames);
}

engine::Ref<engine::Button> SdlBackend::HoldAt(float x, float y) {
    return engine ? AdViews::HoldAt(*engine, x, y) : engine::Ref<engine::Button>{};
}

// Ends the touches where they were last seen, as no event brings a position. The list is cleared
// only after the loop, and mouseTouch only after its last QueueTouch, which needs the id.
void SdlBackend::LetGoOfTouches(engine::Input& input, uint64_t frames) {
    for (auto& [sdlId, f] : fingers) {
        QueueTouch(input, engine::TouchPhase::Ended, f.x, f.y, f.id, frames);
        AdViews::LetGo(f.held);
    }
    fingers.clear();
    AdViews::LetGo(mouseHeld);
    if (mouseTouch >= 0) QueueTouch(input, engine::TouchPhase::Ended, mouseTouchX, mouseTouchY, mouseTouch, frames);
    mouseTouch = -1;
}

// Events come in window units, but the canvas is fitted to the drawable, which can be larger on
// high-density displays. In an 800×450 window with a 1600×900 drawable, (400, 225) becomes (800,
// 450) and then the reference centre, (640, 360). A window size of zero skips the scaling rather
// than divide by it.
void SdlBackend::ToReference(float windowX, float windowY, float& x, float& y) const {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window.sdlWindow, &ww, &wh);
    window.DrawableSize(ow, oh);
    x = ww > 0 ? windowX * float(ow) / float(ww) : windowX;
    y = wh > 0 ? windowY * float(oh) / float(wh) : windowY;
    engine::CanvasFit::Of(engine::kReferenceScreen, {float(ow), float(oh)}).ToCanvas(x, y);
}

void SdlBackend::Draw(const engine::Engine& eng) {
    // Cleared first, so that after a skipped frame Present neither swaps nor reports an old time.
    drawn = false;
    renderSeconds = 0;
    if (!drawThisFrame) return;
    renderStart = SDL_GetPerformanceCounter();
    renderer.Draw(eng);
    if (sound) sound->SyncMusic(eng);
    drawn = true;
}

void SdlBackend::Present() {
    if (!drawn) return;
    SDL_GL_SwapWindow(window.sdlWindow);
    // Runs from the start of Draw to the end of the swap, so it includes syncing the music and any
    // wait inside the swap.
    renderSeconds = double(SDL_GetPerformanceCounter() - renderStart) / double(SDL_GetPerformanceFrequency());
}

// Draws afresh, whatever drawThisFrame says, and reads the pixels back without swapping. If
// reading fails nothing is written, and why comes from the step that failed.
bool SdlBackend::Screenshot(const engine::Engine& eng, const std::string& file, std::string& why) {
    renderer.Draw(eng);
    Pixels pixels;
    return renderer.ReadPixels(pixels, why) && WritePng(file, pixels, why);
}

void SdlBackend::HeardLine(const std::string& line) {
    // The rfind from position 0 tests for a prefix. The prefix is 8 characters long, so "[audio]
    // jump" looks up the clip "jump" below.
    if (!engine || !sound || line.rfind("[audio] ", 0) != 0) return;
    // Other [audio] lines name a source's path and what changed; only a clip's name is a clip.
    if (const engine::AudioClip* clip = engine->assets.Clip(line.substr(8))) sound->PlayOnce(*clip);
}

}  // namespace window
