#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"
#include "platform/sdk/AdSdk.h"

// A panel that fills itself with one native ad from AdSdk: icon, ad-choices logo, headline,
// advertiser, store and body in the game's own widgets. It asks for an ad when created and each
// time it is enabled with no received ad waiting, and becomes visible once one has arrived. Its
// own node carries a CanvasGroup, invisible (alpha 0) until then.
class NativeAdsScript : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<NativeAdsScript>& c);

    engine::Ref<engine::CanvasGroup> nativeAdCanvas;
    engine::Ref<engine::RawImage> nativeAdIconImage;
    engine::Ref<engine::RawImage> nativeAdChoicesAdImage;
    engine::Ref<engine::Text> nativeAdHeadingText;
    engine::Ref<engine::Text> nativeAdAdvertiserText;
    engine::Ref<engine::Text> nativeAdStoreText;
    engine::Ref<engine::Text> nativeAdBodyText;
    std::shared_ptr<AdSdk::NativeAd> nativeAd;
    bool unifiedNativeAdLoaded = false;

    void RequestNativeAd();
    void ShowNativeAd();
    void HandleUnifiedNativeAdLoaded(const AdSdk::EventArgs& args);
    void HandleNativeAdFailedToLoad(const AdSdk::EventArgs& args);

   protected:
    void Awake() override;
    void OnEnable() override;
};
