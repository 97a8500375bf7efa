#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

// A phone's back key, key code 27, is the desktop's Escape; either spelling reads it.
inline constexpr const char* kBackKey = "Escape";

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;
};

// A click (or a tap of the window) in reference-screen coordinates, y down.
struct ClickEvent {
    float x = 0, y = 0;
};

// Keys, axes, touches and mouse buttons as the current frame reads them. A backend (the script
// runner, later the window) queues changes between frames; BeginFrame applies them.
// A key is named by its name or its code (KeyCodes.h), and both name the same key; a spelling that
// names no key throws std::invalid_argument, so a misspelt key is an error, not a key never pressed.
class Input {
   public:
    bool GetKey(std::string_view key) const { return held.count(Code(key)) > 0; }
    bool GetKeyDown(std::string_view key) const { return down.count(Code(key)) > 0; }
    bool GetKeyUp(std::string_view key) const { return up.count(Code(key)) > 0; }
    float GetAxis(const std::string& name) const;
    const std::vector<Touch>& Touches() const { return touches; }
    bool GetMouseButton(int button) const { return mouseHeld.count(button) > 0; }
    bool GetMouseButtonDown(int button) const { return mouseDown.count(button) > 0; }
    bool GetMouseButtonUp(int button) const { return mouseUp.count(button) > 0; }
    // This frame's clicks, in the order they came; the input step hit-tests and presses them.
    const std::vector<ClickEvent>& Clicks() const { return clicks; }

    // Queued from outside, read from the next frame on.
    void QueueKey(std::string_view key, bool isDown);
    void QueueKeyPress(std::string_view key);
    void SetAxis(const std::string& name, float value) { pendingAxes[name] = value; }
    void QueueTouch(TouchPhase phase, float x, float y, int id);
    void QueueMouse(int button, bool isDown);
    void QueueClick(float x, float y) { pendingClicks.push_back({x, y}); }

    void BeginFrame();
    // The clicks part of BeginFrame alone: under a full-screen ad only the ad takes them.
    void BeginClicks();
    // For the input step, after BeginFrame: the axis reads value at once, in this frame too, where
    // SetAxis would wait for the next. What is queued later still takes over from the next frame.
    void SetAxisNow(const std::string& name, float value) { axes[name] = value; }

   private:
    static int Code(std::string_view key);

    struct KeyEvent {
        int code;
        bool isDown;
        int delayFrames;
    };
    std::set<int> held, down, up;
    std::vector<KeyEvent> pendingKeys;
    std::map<std::string, float> axes, pendingAxes;
    std::vector<Touch> touches, pendingTouches;
    std::set<int> mouseHeld, mouseDown, mouseUp;
    std::vector<std::pair<int, bool>> pendingMouse;
    std::vector<ClickEvent> clicks, pendingClicks;
};

}  // namespace engine
