/*
 * Gathers input events and applies them together at the start of a frame. The Queue methods only
 * append to pending lists; BeginFrame turns those into the held, down and up sets and the touch
 * list, so what the game reads stays the same for the whole frame.
 */
#include "platform/engine/Input.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/KeyCodes.h"

namespace engine {

float Input::GetAxis(const std::string& name) const {
    auto it = axes.find(name);
    return it == axes.end() ? 0.0f : it->second;
}

// An unknown key throws while it is being queued, so BeginFrame sees valid codes only.
int Input::Code(std::string_view key) {
    const KeyIdentity* k = FindKeyIdentity(key);
    if (!k) throw std::invalid_argument(UnknownKeyMessage(key));
    return k->code;
}

void Input::QueueKey(std::string_view key, bool isDown) { pendingKeys.push_back({Code(key), isDown, 0}); }

// The next BeginFrame applies the press and the one after it the release, so the key is held for
// one frame.
void Input::QueueKeyPress(std::string_view key) {
    int code = Code(key);
    pendingKeys.push_back({code, true, 0});
    pendingKeys.push_back({code, false, 1});
}

void Input::QueueTouch(TouchPhase phase, float x, float y, int id) { pendingTouches.push_back({id, phase, x, y}); }

void Input::QueueMouse(int button, bool isDown) { pendingMouse.emplace_back(button, isDown); }

void Input::BeginFrame() {
    down.clear();
    up.clear();
    if (!pendingKeys.empty()) {
        std::vector<KeyEvent> later;
        for (auto& e : pendingKeys) {
            if (e.delayFrames > 0) {
                later.push_back({e.code, e.isDown, e.delayFrames - 1});
            } else if (e.isDown) {
                // A repeated press of a held key inserts nothing and so does not count as down
                // again.
                if (held.insert(e.code).second) down.insert(e.code);
            } else if (held.erase(e.code)) {
                up.insert(e.code);
            }
        }
        pendingKeys = std::move(later);
    }
    for (auto& [name, value] : pendingAxes) axes[name] = value;
    pendingAxes.clear();

    // Ended touches leave after one frame; touches that were not changed become stationary.
    std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    // This must come before the pending touches are applied, or it would overwrite their new
    // phases.
    for (auto& t : touches) t.phase = TouchPhase::Stationary;
    for (const auto& p : pendingTouches) {
        auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.id == p.id; });
        if (it == touches.end())
            touches.push_back(p);
        else
            *it = p;
    }
    pendingTouches.clear();

    mouseDown.clear();
    mouseUp.clear();
    for (auto [button, isDown] : pendingMouse) {
        if (isDown) {
            if (mouseHeld.insert(button).second) mouseDown.insert(button);
        } else if (mouseHeld.erase(button)) {
            mouseUp.insert(button);
        }
    }
    pendingMouse.clear();

    BeginClicks();
}

// The swap brings in the new clicks, and the clear discards last frame's.
void Input::BeginClicks() {
    clicks.swap(pendingClicks);
    pendingClicks.clear();
}

}  // namespace engine
