#pragma once

// The ad stand-ins' views as a player sees them: plain boxes, each clearly marked as a test ad.
//  - A banner is a strip across the top (or the bottom) of the reference screen; a medium
//    rectangle a 300×250 box at its position (top right for the game's).
//  - The interstitial and the rewarded video cover the screen while they show, with a close
//    button; the rewarded video counts down to its reward. A location ad covers it the same way.
//  - The native panel is the game's own, filled by it: it draws with the scene.
//  - The newest toast shows at the bottom for a few seconds of unscaled time.
// Ads take taps before anything else: a tap on a close button closes the full-screen ad, as the
// runner's `ads close` does; a tap elsewhere on an ad lands on it and reaches nothing under it.
// AdOverlay puts the views in the engine's hit test, so the runner's taps and clicks meet them
// headless as a finger meets them in the window.

#include <string>
#include <vector>

#include "platform/engine/Layout.h"
#include "platform/engine/Object.h"

namespace engine {
class Engine;
}

struct AdView {
    enum class Kind { Banner, Rectangle, Interstitial, Rewarded, Location, Toast };
    Kind kind;
    engine::UiRect rect;   // reference-screen coordinates
    std::string title;     // "Test ad: banner"
    std::string detail;    // the unit, the countdown, the toast's text
    engine::UiRect close;  // the close button of a full-screen ad; empty otherwise
    bool HasClose() const { return close.Width() > 0; }
};

class AdViews {
   public:
    static constexpr double kShortToast = 2, kLongToast = 3.5;

    // The views on screen now, bottom first, with the countdown and the toast as drawn.
    void Collect(const engine::Engine& engine, std::vector<AdView>& out);
    enum class Tap { None, OnAd, Close };
    // What a tap there meets among the views on screen now; `title` gets the view's title.
    static Tap HitTest(const engine::Engine& engine, float x, float y, std::string* title = nullptr);
    // Holds the button a finger or the mouse coming down there presses, as the window and the browser
    // show it pressed; none under an ad view or a modal overlay.
    static engine::Ref<engine::Button> HoldAt(const engine::Engine& engine, float x, float y);
    static void LetGo(engine::Ref<engine::Button>& held);

   private:
    // The views that take taps (all but the toast), with their units as detail.
    static void OnScreen(const engine::Engine& engine, std::vector<AdView>& out);
    int fullScreenId = -1;
    double fullScreenSince = 0;
    size_t toastsSeen = 0;
    double toastUntil = -1;
    std::string toast;
};

// The views in the engine's hit test, registered by the ad stand-in for as long as it lives.
class AdOverlay : public engine::ScreenOverlay {
   public:
    explicit AdOverlay(const engine::Engine& engine) : engine(engine) {}
    std::string NameAt(float x, float y) const override;
    bool Covers(float x, float y) const override;
    // A tap on a close button closes the full-screen ad; anywhere else it lands on the ad.
    bool Tap(float x, float y) override;

   private:
    const engine::Engine& engine;
};
