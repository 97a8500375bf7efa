/*
 * Joins the browser page to the engine. The page's callbacks turn touches, mouse, wheel and keys
 * into queued events; PollInput drains that queue into the game's Input, and WhileCovered drains
 * it instead while an ad hides the game. Held keys, fingers and the mouse's hold outlive a frame,
 * so both paths must keep them in step with what the game was told. A click goes to an ad first,
 * then to a text link, which waits for BetweenFrames, and last to the game. Attach has to come
 * first, since it registers the callbacks and supplies the engine that hit tests need.
 */
#include "app/web/WebBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

#include "app/KeyMap.h"
#include "app/web/WebSound.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/InputKit.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/AdControls.h"
#include "platform/sdk/AdViews.h"

// clang-format off
EM_JS(void, sd_open_tab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
});
// clang-format on

namespace web {

namespace {

// A finger lifted within this many reference pixels of where it came down taps.
constexpr float kTapSlop = 12;
constexpr const char* kCanvas = "#canvas";

WebBackend* Self(void* data) { return static_cast<WebBackend*>(data); }

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    using K = WebBackend::Event::Kind;
    // A cancelled touch falls to the last branch as well, so the finger is lifted and does not
    // stay down in the game.
    K kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? K::FingerDown
             : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? K::FingerMove
                                                  : K::FingerUp;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The event also lists fingers that are resting; without this check they would be queued
        // again each time another finger moved.
        if (!t.isChanged) continue;
        Self(data)->Queue({.kind = kind, .id = t.identifier, .x = float(t.targetX), .y = float(t.targetY)});
    }
    return EM_TRUE;  // no scrolling, zooming, or mouse events made up from the touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    using K = WebBackend::Event::Kind;
    // The browser numbers the middle button 1 and the right 2; the game the other way round.
    long button = e->button == 0 ? 0 : e->button == 2 ? 1 : e->button == 1 ? 2 : -1;
    K kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? K::MouseDown
             : type == EMSCRIPTEN_EVENT_MOUSEUP ? K::MouseUp
                                                : K::MouseMove;
    // A move passes whatever its button says, since Handle reads no button from it; presses of
    // further buttons are left to the browser.
    if (kind != K::MouseMove && button < 0) return EM_FALSE;
    Self(data)->Queue({.kind = kind,
                       .id = button,
                       .x = float(e->targetX),
                       .y = float(e->targetY),
                       .dx = float(e->movementX),
                       .dy = float(e->movementY)});
    return EM_TRUE;
}

// The sign of deltaY alone counts, because its size depends on the device and the browser: 3 and
// 120 both give one notch down, -1.
EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* data) {
    // Pages scroll down for a positive delta; the wheel axis reads up as positive.
    Self(data)->Queue({.kind = WebBackend::Event::Wheel, .dy = float(e->deltaY > 0 ? -1 : e->deltaY < 0 ? 1 : 0)});
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
    // The code names the key's place on the keyboard and not the letter it types, so W, A, S and D
    // keep their shape on other layouts.
    std::string name = KeyMapName(e->code);
    if (name.empty() || !app::FindKey(name)) return EM_FALSE;
    // Repeats are claimed but not queued: a held Space neither scrolls the page nor presses twice.
    if (e->repeat) return EM_TRUE;
    Self(data)->Queue({.kind = type == EMSCRIPTEN_EVENT_KEYDOWN ? WebBackend::Event::KeyDown : WebBackend::Event::KeyUp,
                       .key = name});
    return EM_TRUE;  // Space and the arrows do not scroll the page
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    Self(data)->hidden = e->hidden;
    return EM_FALSE;
}

}  // namespace

// "KeyW" gives "W" and "Digit1" gives "1"; the length checks let through just one character after
// the prefix. A code with no name here, such as "ShiftRight", gives an empty string, which OnKey
// takes as a key to leave alone.
std::string KeyMapName(const std::string& code) {
    if (code.size() == 4 && code.rfind("Key", 0) == 0) return code.substr(3);
    if (code.size() == 6 && code.rfind("Digit", 0) == 0) return code.substr(5);
    static const std::map<std::string, std::string> names{
        {"ArrowUp", "Up"},  {"ArrowDown", "Down"}, {"ArrowLeft", "Left"}, {"ArrowRight", "Right"},
        {"Space", "Space"}, {"Tab", "Tab"},        {"Escape", "Escape"},  {"ShiftLeft", "Left Shift"},
        {"F8", "F8"},       {"F9", "F9"}};
    auto it = names.find(code);
    return it == names.end() ? std::string() : it->second;
}

bool OpensInTab(const std::string& url) {
    auto starts = [&](std::string_view scheme) {
        if (url.size() <= scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

WebBackend::WebBackend(render::Renderer& renderer, WebSound* sound) : renderer(renderer), sound(sound) {}

// The browser keeps this pointer as the callbacks' data, so the backend must stay at its address
// for as long as they are registered.
void WebBackend::Attach(engine::Engine& eng) {
    engine = &eng;
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouse);
    // Releases are listened for on the window, so a button let go outside the canvas does not stay
    // held.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, OnMouse);
    emscripten_set_wheel_callback(kCanvas, this, EM_TRUE, OnWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
    // The callback tells of changes alone, so a page that starts in a background tab has to be
    // asked for its state once.
    EmscriptenVisibilityChangeEvent now{};
    if (emscripten_get_visibility_status(&now) == EMSCRIPTEN_RESULT_SUCCESS) hidden = now.hidden;
}

void WebBackend::PollInput(engine::Input& input) {
    // The back key is held from one poll to the next, so the game sees it go down and come up in
    // different frames. Several presses between two polls count as one.
    if (backHeld) {
        input.QueueKey("Escape", false);
        backHeld = false;
    }
    if (backPresses > 0) {
        backPresses = 0;
        input.QueueKey("Escape", true);
        backHeld = true;
    }
    std::vector<Event> now;
    // The queue is emptied first, so that events held back below can be put into it for the next
    // poll.
    now.swap(events);
    if (hidden && !ignoreFocus) {
        // Keys and fingers let go while the page was away would stay held in the game.
        ReleaseAll(input);
        now.clear();
    }
    // Fingers that began in the last poll may now move and lift as usual.
    for (auto& [id, f] : fingers) f.begunNow = false;
    for (size_t i = 0; i < now.size(); ++i) {
        // The game reads one phase a finger a frame: a finger that came down in this frame is still
        // beginning when it moves, and its lift waits for the next frame, with all that came after.
        if (now[i].kind == Event::FingerUp)
            if (auto it = fingers.find(now[i].id); it != fingers.end() && it->second.begunNow) {
                // If a finger comes down and lifts in one frame, the down is handled now; the lift
                // and everything queued after it wait, in their order, for the next poll.
                events.insert(events.begin(), now.begin() + long(i), now.end());
                break;
            }
        Handle(now[i], input);
    }
    // While the bot plays, the mixer stays out of the way, or it could overwrite the axes the bot
    // sets.
    if (!botPlaying) UpdateAxes(input);
}

// Emptying held matters as much as the releases: a key left in it would drive its axis again at
// the next Mix, and its next press would be dropped as a repeat.
void WebBackend::ReleaseAll(engine::Input& input) {
    for (const app::KeyBinding* k : held)
        if (k->game) input.QueueKey(k->key->name, false);
    held.clear();
    LetGoOfTouches(input);
    axes.Release(input);
}

void WebBackend::BetweenFrames() {
    if (!engine) return;
    std::vector<PendingLink> links;
    // Swapped out first, so a link queued while these run waits for the next call.
    links.swap(pendingLinks);
    for (const PendingLink& link : links) {
        // The node may have gone since the click; the Ref then gives nothing and the link is
        // dropped.
        engine::Node* node = link.node.Get();
        auto* label = node ? node->GetComponent<engine::LinkText>() : nullptr;
        if (!label) continue;
        engine->Guard("LinkText", "TapLink", [&] { label->TapLink(link.name); });
        engine->CompletePendingLoad();
    }
}

void WebBackend::Handle(const Event& e, engine::Input& input) {
    float x = 0, y = 0;
    ToReference(e.x, e.y, x, y);
    // While the bot plays, the player's mouse, wheel and fingers are dropped; keys go on to Key,
    // which lets just the window's own through.
    if (botPlaying && e.kind != Event::KeyDown && e.kind != Event::KeyUp) return;
    switch (e.kind) {
        case Event::KeyDown:
        case Event::KeyUp: Key(e.key, e.kind == Event::KeyDown, input); break;
        case Event::MouseDown:
        case Event::MouseUp: {
            bool down = e.kind == Event::MouseDown;
            input.QueueMouse(int(e.id), down);
            if (e.id == 1) rightHeld = down;
            if (e.id != 0) break;
            // The old hold is let go on a press as well as on a release, so a press whose release
            // was lost cannot leave a second button held.
            AdViews::LetGo(mouseHeld);
            if (down) {
                mouseHeld = HoldAt(x, y);
                Click(x, y, input);
            }
            break;
        }
        case Event::MouseMove:
            // Motion counts as looking round only while the right button is down; otherwise the
            // pointer just travels.
            if (rightHeld) {
                axes.mouseDx += e.dx;
                axes.mouseDy += e.dy;
            }
            break;
        case Event::Wheel: axes.wheel += e.dy; break;
        case Event::FingerDown:
        case Event::FingerMove:
        case Event::FingerUp: {
            auto it = fingers.find(e.id);
            if (e.kind == Event::FingerDown) {
                if (it != fingers.end()) break;
                it = fingers.emplace(e.id, Finger{FreeTouchId(), x, y, x, y, OnStick(x, y), {}}).first;
                if (!it->second.onStick) it->second.held = HoldAt(x, y);
            } else if (it == fingers.end()) {
                // A finger whose start was dropped, for example while the page was hidden, has no
                // entry, and its moves and lift are ignored.
                break;
            }
            Finger& f = it->second;
            // A move in the frame the finger came down is sent as Began at the new position, so
            // the game does not miss the beginning.
            engine::TouchPhase p = e.kind == Event::FingerDown || (e.kind == Event::FingerMove && f.begunNow)
                                       ? engine::TouchPhase::Began
                                   : e.kind == Event::FingerMove ? engine::TouchPhase::Moved
                                                                 : engine::TouchPhase::Ended;
            if (e.kind == Event::FingerDown) f.begunNow = true;
            f.x = x;
            f.y = y;
            input.QueueTouch(p, x, y, f.id);
            // A finger that came down at (100, 100) and lifts at (106, 108) has gone 10 pixels and
            // taps; one that lifts at (109, 112) has gone 15 and does not.
            if (e.kind == Event::FingerUp) {
                // A finger the stick owns was the stick's from the start: lifting it taps nothing.
                bool tap = !f.onStick && std::hypot(x - f.startX, y - f.startY) <= kTapSlop;
                AdViews::LetGo(f.held);
                // f refers into the map and dies here, so the tap is decided and the hold let go
                // before this.
                fingers.erase(it);
                if (tap) Click(x, y, input);
            }
            break;
        }
    }
}

void WebBackend::Key(const std::string& name, bool down, engine::Input& input) {
    const app::KeyBinding* key = app::FindKey(name);
    if (!key) return;
    // Tab's action is a tap in the game, so it does not count as a window key and is blocked while
    // the bot plays.
    bool windowKey = key->action != app::WindowAction::None && key->action != app::WindowAction::NextLauncher;
    if (botPlaying && !windowKey) return;
    // held also filters: a second press without a release, or a release whose press was never
    // taken, stops here.
    if (down ? !held.insert(key).second : held.erase(key) == 0) return;
    if (key->game) input.QueueKey(key->key->name, down);
    if (!down) return;
    switch (key->action) {
        case app::WindowAction::None:
            // A number key moves Tab's starting point even if its tap finds no button: after 3,
            // Tab tries `Weapon4` first. The comparison is of pointers, which works because the
            // key table's rows take theirs from kLauncherButtons.
            for (size_t i = 0; i < app::kLauncherButtons.size(); ++i)
                if (key->buttons[0] == app::kLauncherButtons[i]) lastLauncher = int(i);
            for (const char* button : key->buttons)
                if (button && TapNamed(button, input)) return;
            break;
        case app::WindowAction::NextLauncher:
            lastLauncher = app::TapNextLauncher(lastLauncher, [&](const char* b) { return TapNamed(b, input); });
            break;
        case app::WindowAction::Mute:
            if (sound) sound->ToggleMute();
            break;
        case app::WindowAction::Bot:
            if (onBot) onBot();
            break;
        // The free camera is the desktop's tool for developers.
        case app::WindowAction::FreeCamera: break;
    }
}

bool WebBackend::TapNamed(const char* name, engine::Input& input) {
    if (!engine) return false;
    engine->ui.Collect(*engine, items);
    // Goes from the end of the list, so of several nodes with one name the last that can be tapped
    // gets the click.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->node->Name() != name) continue;
        engine::TapTarget target = engine->ui.TapTargetOf(*engine, *it->node);
        if (!target) continue;
        input.QueueClick(target.x, target.y);
        return true;
    }
    return false;
}

// True means the ad layer took the tap, and Click then passes it on to nothing else.
bool WebBackend::TapAd(float x, float y) {
    switch (engine ? AdViews::HitTest(*engine, x, y) : AdViews::Tap::None) {
        case AdViews::Tap::None: return false;
        case AdViews::Tap::OnAd: return true;
        case AdViews::Tap::Close: adcontrols::Close(); return true;
    }
    return false;
}

// New fingers, moves and the wheel are dropped here, so a finger that comes down over the ad is
// never entered in fingers, and the game ignores it if it lifts after the ad has gone. The mouse
// taps an ad on the press, a finger on the lift.
void WebBackend::WhileCovered(const engine::Engine& eng) {
    std::vector<Event> now;
    now.swap(events);
    for (const Event& e : now) {
        float x = 0, y = 0;
        ToReference(e.x, e.y, x, y);
        if (e.kind == Event::MouseDown && e.id == 0) {
            TapAd(x, y);
        } else if (e.kind == Event::MouseUp && e.id == 0) {
            AdViews::LetGo(mouseHeld);
        } else if (e.kind == Event::FingerUp) {
            // The game reads it once the ad has gone: a stick held when the ad came up lets go.
            if (auto it = fingers.find(e.id); it != fingers.end() && engine) {
                engine->input.QueueTouch(engine::TouchPhase::Ended, x, y, it->second.id);
                AdViews::LetGo(it->second.held);
                fingers.erase(it);
            }
            TapAd(x, y);
        } else if (e.kind == Event::KeyDown || e.kind == Event::KeyUp) {
            const app::KeyBinding* k = app::FindKey(e.key);
            if (!k || !engine) continue;
            // The page's own keys (the bot, the sound) work over an ad; the game's wait for it.
            bool windowKey = k->action == app::WindowAction::Bot || k->action == app::WindowAction::Mute;
            if (windowKey) {
                Key(e.key, e.kind == Event::KeyDown, engine->input);
            } else if (e.kind == Event::KeyUp && held.erase(k) && k->game) {
                engine->input.QueueKey(k->key->name, false);
            }
        }
    }
    if (drawThisFrame) renderer.Draw(eng);
}

void WebBackend::Click(float x, float y, engine::Input& input) {
    if (TapAd(x, y)) return;
    if (engine)
        if (const render::LinkArea* link = renderer.LinkAt(*engine, x, y)) {
            // The label is kept as a Ref to its node because the tap runs later, in BetweenFrames,
            // when the node may no longer exist.
            pendingLinks.push_back({engine::Ref<engine::Node>(&link->label->GetNode()), link->name});
            return;
        }
    input.QueueClick(x, y);
}

void WebBackend::UpdateAxes(engine::Input& input) { axes.Mix(held, input); }

// An ad lying over the stick wins, so a finger there can still tap the ad.
bool WebBackend::OnStick(float x, float y) {
    return engine && AdViews::HitTest(*engine, x, y) == AdViews::Tap::None && InputKit::VirtualStick::At(*engine, x, y);
}

// The browser's identifiers can be any number, so the game gets the smallest id not in use: with 0
// and 2 taken, the next finger is 1.
int WebBackend::FreeTouchId() const {
    int id = 0;
    auto taken = [&](int c) {
        return std::any_of(fingers.begin(), fingers.end(), [&](auto& f) { return f.second.id == c; });
    };
    while (taken(id)) ++id;
    return id;
}

engine::Ref<engine::Button> WebBackend::HoldAt(float x, float y) {
    return engine ? AdViews::HoldAt(*engine, x, y) : engine::Ref<engine::Button>{};
}

// Each finger ends where it was last seen, and no tap follows, since the player did not lift it on
// purpose.
void WebBackend::LetGoOfTouches(engine::Input& input) {
    for (auto& [id, f] : fingers) {
        input.QueueTouch(engine::TouchPhase::Ended, f.x, f.y, f.id);
        AdViews::LetGo(f.held);
    }
    fingers.clear();
    AdViews::LetGo(mouseHeld);
}

void WebBackend::ToReference(float cssX, float cssY, float& x, float& y) const {
    int width = 0, height = 0;
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_canvas_element_size(kCanvas, &width, &height);
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    // CSS pixels become canvas pixels first: on a canvas 1600 wide shown at 800, x 100 becomes
    // 200. A canvas with no size on the page skips the division, which would be by zero.
    x = cssWidth > 0 ? cssX * float(width) / float(cssWidth) : cssX;
    y = cssHeight > 0 ? cssY * float(height) / float(cssHeight) : cssY;
    engine::CanvasFit::Of(engine::kReferenceScreen, {float(width), float(height)}).ToCanvas(x, y);
}

void WebBackend::Draw(const engine::Engine& eng) {
    // Reset before the early return, so a frame that is not drawn reports no time.
    renderSeconds = 0;
    if (!drawThisFrame) return;
    double start = emscripten_get_now();
    renderer.Draw(eng);
    if (sound) sound->SyncMusic(eng);
    renderSeconds = (emscripten_get_now() - start) / 1000;
}

// Draws even when drawThisFrame is off, and leaves the music and renderSeconds as they were.
void WebBackend::DrawNow(const engine::Engine& eng) { renderer.Draw(eng); }

void WebBackend::HeardLine(const std::string& line) {
    if (!engine) return;
    // The prefix is 6 characters long, so the URL starts at 6; an address that is not a web page
    // is dropped without opening a tab.
    if (line.rfind("[url] ", 0) == 0) {
        std::string url = line.substr(6);
        if (OpensInTab(url)) sd_open_tab(url.c_str());
        return;
    }
    if (!sound || line.rfind("[audio] ", 0) != 0) return;
    // Other [audio] lines name a source's path and what changed; only a clip's name is a clip.
    if (const engine::AudioClip* clip = engine->assets.Clip(line.substr(8))) sound->PlayOnce(*clip);
}

}  // namespace web
