/*
 * Turns the ads and the newest toast into a bottom-to-top list of boxes, and tests taps against
 * those same boxes. OnScreen builds the list from the two ad SDKs. Collect adds the countdown and
 * the toast for drawing, while HitTest walks a fresh list from the top down. Since HitTest is
 * static, only Collect touches the timing state, so countdown and toast times advance with its
 * calls.
 */
#include "platform/sdk/AdViews.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/sdk/AdControls.h"
#include "platform/sdk/AdSdk.h"
#include "platform/sdk/LocationAdSdk.h"
#include "platform/sdk/ToastService.h"

namespace {

using engine::UiRect;

constexpr float kW = engine::kReferenceScreen.width, kH = engine::kReferenceScreen.height;
constexpr float kBannerHeight = 90;
constexpr UiRect kClose{kW - 90, 20, kW - 20, 90};

// Starts centred, then moves to each edge the position names. A 300 by 250 box at TopRight gets
// left = kW - 300 and top = 0; at Top only the second changes, so it stays centred across.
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

namespace {

// Writes the n-th view into a slot kept from the last frame, so its strings keep their room.
void Put(std::vector<AdView>& out, size_t& n, AdView::Kind kind, engine::UiRect rect, std::string_view title,
         std::string_view detail, engine::UiRect close) {
    // A reused slot still holds last frame's view, so every field must be written below.
    AdView& v = n < out.size() ? out[n] : out.emplace_back();
    ++n;
    v.kind = kind;
    v.rect = rect;
    v.title.assign(title);
    v.detail.assign(detail);
    v.close = close;
}

}  // namespace

void AdViews::OnScreen(const engine::Engine& engine, std::vector<AdView>& out) {
    (void)engine;
    size_t n = 0;
    if (AdSdk* sdk = AdSdk::Instance.Get()) {
        sdk->ForEachLiveAd([&](const AdSdk::Ad& ad) {
            auto* view = dynamic_cast<const AdSdk::BannerView*>(&ad);
            if (!view || !view->OnScreen()) return;
            bool banner = view->Size() == AdSdk::AdSize::SmartBanner;
            UiRect rect = banner ? Placed(kW, kBannerHeight, view->Position()) : Placed(300, 250, view->Position());
            Put(out, n, banner ? AdView::Kind::Banner : AdView::Kind::Rectangle, rect,
                banner ? "Test ad: banner" : "Test ad: rectangle", view->Unit(), {});
        });
        // Added after the banners, so it lies above them and HitTest meets it first.
        if (const AdSdk::Ad* shown = sdk->FullScreenAd()) {
            bool rewarded = shown->GetKind() == AdSdk::Kind::Rewarded;
            Put(out, n, rewarded ? AdView::Kind::Rewarded : AdView::Kind::Interstitial, {0, 0, kW, kH},
                rewarded ? "Test ad: rewarded video" : "Test ad: interstitial", shown->Unit(), kClose);
        }
    }
    if (LocationAdSdk* location = LocationAdSdk::Instance.Get(); location && location->IsShowing())
        Put(out, n, AdView::Kind::Location, {0, 0, kW, kH}, "Test ad: location", "", kClose);
    // Drops slots left from a fuller frame, including the toast Collect appended last time.
    out.resize(n);
}

void AdViews::Collect(const engine::Engine& engine, std::vector<AdView>& out) {
    OnScreen(engine, out);
    double now = engine.clock.UnscaledTime();
    const AdSdk* sdk = AdSdk::Instance.Get();
    const AdSdk::Ad* shown = sdk ? sdk->FullScreenAd() : nullptr;
    // Forgetting the id makes the countdown start afresh even if the same ad is shown again.
    if (!shown) fullScreenId = -1;
    for (AdView& view : out) {
        // Past this check `shown` is not null, as OnScreen adds these two kinds only for a
        // FullScreenAd.
        if (view.kind != AdView::Kind::Rewarded && view.kind != AdView::Kind::Interstitial) continue;
        if (shown->Id() != fullScreenId) {
            fullScreenId = shown->Id();
            fullScreenSince = now;
        }
        if (view.kind == AdView::Kind::Rewarded) {
            // Rounds up to whole seconds: 1.8 left reads 2. The tiny subtraction keeps a rounding
            // error just above 3 from reading 4, and at exactly 0 the reward counts as earned.
            double left = std::ceil(sdk->rewardedTime - (now - fullScreenSince) - 1e-9);
            view.detail = left > 0 ? "Reward in " + std::to_string(int(left)) + " s" : "Reward earned";
        }
    }
    if (ToastService* toasts = ToastService::Instance.Get()) {
        const auto& list = toasts->Shown();
        // Of several toasts since the last call only the newest shows, timed from this call.
        // Comparing counts, not texts, lets a repeated text restart its time.
        if (list.size() > toastsSeen) {
            toast = list.back().text;
            toastUntil = now + (list.back().length == ToastService::Length::Long ? kLongToast : kShortToast);
        }
        toastsSeen = list.size();
        if (now < toastUntil) out.push_back({AdView::Kind::Toast, {240, kH - 130, kW - 240, kH - 70}, "", toast, {}});
    }
}

AdViews::Tap AdViews::HitTest(const engine::Engine& engine, float x, float y, std::string* title) {
    std::vector<AdView> views;
    OnScreen(engine, views);
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (title) *title = it->title;
        // Tested before the whole box, which contains the close button and would otherwise answer
        // OnAd.
        if (it->HasClose() && it->close.Contains(x, y)) return Tap::Close;
        if (it->rect.Contains(x, y)) return Tap::OnAd;
    }
    // The loop leaves the title of the last view it tried, so a miss must clear it.
    if (title) title->clear();
    return Tap::None;
}

std::string AdOverlay::NameAt(float x, float y) const {
    std::string title;
    AdViews::HitTest(engine, x, y, &title);
    return title;
}

bool AdOverlay::Covers(float x, float y) const { return AdViews::HitTest(engine, x, y) != AdViews::Tap::None; }

bool AdOverlay::Tap(float x, float y) {
    // False also for a tap elsewhere on an ad; Covers tells that case from a miss.
    if (AdViews::HitTest(engine, x, y) != AdViews::Tap::Close) return false;
    adcontrols::Close();
    return true;
}

engine::Ref<engine::Button> AdViews::HoldAt(const engine::Engine& engine, float x, float y) {
    // Ads are asked first, so a button beneath one is never held.
    if (HitTest(engine, x, y) != Tap::None) return {};
    engine::UiHit hit = engine.ui.HitTest(engine, x, y);
    if (hit.overlay || !hit.button) return {};
    hit.button->Hold();
    return hit.button;
}

void AdViews::LetGo(engine::Ref<engine::Button>& held) {
    // An empty ref, as HoldAt returns when nothing was pressed, passes through harmlessly.
    if (engine::Button* b = held.Get()) b->LetGo();
    held.Reset();
}
