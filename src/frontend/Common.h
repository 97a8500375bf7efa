#pragma once

// Small calls every front-end screen makes: its click sound, the ad placements and preloads it
// asks for, its coin label, and the rule that a per-mode list covers every mode.

#include <string>

#include "ads/AdsController.h"
#include "ads/AdsPluginScript.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Node.h"
#include "platform/engine/Reflection.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

namespace frontend {

// Plays a click once through the audio source on the screen's own node.
inline void PlayClick(const engine::Component& screen, const engine::ClipRef& clip) {
    auto* source = screen.GetNode().GetComponent<engine::AudioSource>();
    if (!source) throw engine::NullReferenceError("\"" + screen.GetNode().Name() + "\" has no AudioSource");
    source->PlayOneShot(clip);
}

// A placement, when the dispatcher exists.
inline void ShowAds(AdsController::Ads_Type placement) {
    if (AdsController* ads = AdsController::_Instance.Get()) ads->ShowAds(placement);
}

inline void RequestInterstitial(const std::string& adUnitId) {
    if (AdsPluginScript* plugin = AdsPluginScript::Instance.Get()) plugin->RequestInterstitial(adUnitId);
}

inline void HideBanner() {
    if (AdsPluginScript* plugin = AdsPluginScript::Instance.Get()) plugin->HideBanner();
}

// The coin balance as every coin label shows it.
inline std::string CoinText(const store::PrefStore& prefs) {
    return std::to_string(Keys::Read(prefs, Keys::TotalCoin));
}

// Lists indexed by the stored mode need an entry for each mode that reaches them.
template <class List>
void RequireEntries(const List& list, size_t need, const char* field, const char* what, engine::ReadContext& ctx) {
    if (list.size() >= need) return;
    engine::ReadContext::Scope s(ctx, field);
    ctx.ErrorMessage("expected at least " + std::to_string(need) + " " + what + ", found " +
                     std::to_string(list.size()));
}

}  // namespace frontend
