/*
 * Turns the live state of the ad and toast services into a list of boxes to draw, and answers
 * which of them a tap meets. Collect rebuilds the list from nothing on each call, bottom first,
 * and keeps a copy. HitTest walks that copy from the top down, so it answers for the last Collect
 * and not for changes since. The start of a reward countdown and the newest toast are remembered
 * between calls.
 */
#include "app/window/AdViews.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/sdk/AdSdk.h"
#include "platform/sdk/LocationAdSdk.h"
#include "platform/sdk/ToastService.h"

namespace window {

namespace {

using engine::UiRect;

constexpr float kW = engine::kReferenceScreen.width, kH = engine::kReferenceScreen.height;
constexpr float kBannerHeight = 90;
constexpr UiRect kClose{kW - 90, 20, kW - 20, 90};

// Centres the box, then moves it to the edges its position names: a box 300 wide at TopRight gets
// left = kW - 300 and top = 0. A position not tested here stays centred.
UiRect Placed(float w, float h, AdSdk::AdPosition at) {
    using P = AdSdk::AdPosition;
    float left = (kW - w) / 2, top = (kH - h) / 2;
    if (at == P::TopLeft || at == P::BottomLeft) left = 0;
    if (at == P::TopRight || at == P::BottomRight) left = kW - w;
    if (at == P::Top || at == P::TopLeft || at == P::TopRight) top = 0;
    if (at == P::Bottom || at == P::BottomLeft || at == P::BottomRight) top = kH - h;
    return {left, top, left + w, top + h};
}

}  // namespace

void AdViews::Collect(const engine::Engine& engine, std::vector<AdView>& out) {
    out.clear();
    double now = engine.clock.UnscaledTime();
    if (AdSdk* sdk = AdSdk::Instance.Get()) {
        for (const auto& ad : sdk->LiveAds()) {
            auto* view = dynamic_cast<const AdSdk::BannerView*>(ad.get());
            if (!view || !view->OnScreen()) continue;
            bool banner = view->Size() == AdSdk::AdSize::SmartBanner;
            UiRect rect = banner ? Placed(kW, kBannerHeight, view->Position()) : Placed(300, 250, view->Position());
            out.push_back({banner ? AdView::Kind::Banner : AdView::Kind::Rectangle,
                           rect,
                           banner ? "Test ad: banner" : "Test ad: rectangle",
                           view->Unit(),
                           {}});
        }
        if (const AdSdk::Ad* shown = sdk->FullScreenAd()) {
            // A new id starts the clock again, so an ad that directly follows another counts down
            // from its own start.
            if (shown->Id() != fullScreenId) {
                fullScreenId = shown->Id();
                fullScreenSince = now;
            }
            bool rewarded = shown->GetKind() == AdSdk::Kind::Rewarded;
            std::string detail = shown->Unit();
            if (rewarded) {
                // Rounds up to whole seconds: with 4.2 s left it says 5. The 1e-9 keeps rounding
                // noise just above a whole number from showing one second too many.
                double left = std::ceil(sdk->rewardedTime - (now - fullScreenSince) - 1e-9);
                detail = left > 0 ? "Reward in " + std::to_string(int(left)) + " s" : "Reward earned";
            }
            out.push_back({rewarded ? AdView::Kind::Rewarded : AdView::Kind::Interstitial,
                           {0, 0, kW, kH},
                           rewarded ? "Test ad: rewarded video" : "Test ad: interstitial",
                           detail,
                           kClose});
        } else {
            fullScreenId = -1;
        }
    }
    if (LocationAdSdk* location = LocationAdSdk::Instance.Get(); location && location->IsShowing())
        out.push_back({AdView::Kind::Location, {0, 0, kW, kH}, "Test ad: location", "", kClose});
    if (ToastService* toasts = ToastService::Instance.Get()) {
        const auto& shown = toasts->Shown();
        // Only the newest toast is kept: if two arrived between calls, the first is not shown.
        if (shown.size() > toastsSeen) {
            toast = shown.back().text;
            toastUntil = now + (shown.back().length == ToastService::Length::Long ? kLongToast : kShortToast);
        }
        toastsSeen = shown.size();
        if (now < toastUntil) out.push_back({AdView::Kind::Toast, {240, kH - 130, kW - 240, kH - 70}, "", toast, {}});
    }
    last = out;
}

AdViews::Tap AdViews::HitTest(float x, float y) const {
    for (auto it = last.rbegin(); it != last.rend(); ++it) {
        if (it->kind == AdView::Kind::Toast) continue;  // a toast takes no taps
        // The close button lies inside the ad's own box, so it is asked first.
        if (it->HasClose() && it->close.Contains(x, y)) return Tap::Close;
        if (it->rect.Contains(x, y)) return Tap::OnAd;
    }
    return Tap::None;
}

}  // namespace window
