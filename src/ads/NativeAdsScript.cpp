/*
 * Requests a native ad, keeps the one that arrives and copies its texts and textures into the
 * configured widgets. RequestNativeAd subscribes two callbacks and starts the load; the loaded
 * callback stores the ad, sets unifiedNativeAdLoaded and calls ShowNativeAd, which clears that
 * flag again. The flag therefore means "received but not yet shown", and OnEnable uses it to
 * decide whether to ask for another ad.
 */
#include "ads/NativeAdsScript.h"

#include "ads/MedaitionSetting.h"
#include "platform/engine/Reflection.h"
#include "platform/sdk/AdHandleTraits.h"

void NativeAdsScript::Describe(engine::ClassBuilder<NativeAdsScript>& c) {
    using N = NativeAdsScript;
    c.Configured("nativeAdCanvas", &N::nativeAdCanvas)
        .Configured("nativeAdIconImage", &N::nativeAdIconImage)
        .Configured("nativeAdChoicesAdImage", &N::nativeAdChoicesAdImage)
        .Configured("nativeAdHeadingText", &N::nativeAdHeadingText)
        .Configured("nativeAdAdvertiserText", &N::nativeAdAdvertiserText)
        .Configured("nativeAdStoreText", &N::nativeAdStoreText)
        .Configured("nativeAdBodyText", &N::nativeAdBodyText)
        .Field("nativeAd", &N::nativeAd)
        .Field("unifiedNativeAdLoaded", &N::unifiedNativeAdLoaded)
        .Op("RequestNativeAd", &N::RequestNativeAd)
        .Op("ShowNativeAd", &N::ShowNativeAd);
}

// Creation and the enabling right after it each ask: a fresh panel sends two requests.
void NativeAdsScript::Awake() { RequestNativeAd(); }

void NativeAdsScript::OnEnable() {
    // After a normal delivery the flag is already false again, so enabling the panel later
    // requests a new ad rather than keeping the old one.
    if (!unifiedNativeAdLoaded) RequestNativeAd();
}

void NativeAdsScript::RequestNativeAd() {
    AdSdk* sdk = AdSdk::Instance.Get();
    // Without an AdSdk the panel stays as it is, and a later enabling tries again.
    if (!sdk) return;
    auto loader = sdk->CreateAdLoader(MedaitionSetting::nativeAdId, AdSdk::NativeAdType::Unified);
    // The panel ends with its scene; a late answer finds it gone and does nothing.
    engine::Ref<NativeAdsScript> self(this);
    // Both callbacks are attached before LoadAd, so an answer cannot arrive with nobody listening.
    loader->Subscribe(AdSdk::Event::NativeAdLoaded, [self](const AdSdk::EventArgs& a) {
        if (NativeAdsScript* s = self.Get()) s->HandleUnifiedNativeAdLoaded(a);
    });
    loader->Subscribe(AdSdk::Event::AdFailedToLoad, [self](const AdSdk::EventArgs& a) {
        if (NativeAdsScript* s = self.Get()) s->HandleNativeAdFailedToLoad(a);
    });
    AdSdk::AdRequest request;
    request.AddTestDevice(MedaitionSetting::testAdDeviceId);
    loader->LoadAd(request);
}

void NativeAdsScript::HandleUnifiedNativeAdLoaded(const AdSdk::EventArgs& args) {
    Log("****************Native Ad  ----   loaded***********");
    nativeAd = args.nativeAd;
    // Must be set before ShowNativeAd, which returns at once while the flag is false.
    unifiedNativeAdLoaded = true;
    ShowNativeAd();
    // This node's own group is looked up apart from the configured nativeAdCanvas, which
    // ShowNativeAd has already made opaque. If it is missing, the throw comes after the widgets
    // were filled and the flag cleared.
    auto* group = GetNode().GetComponent<engine::CanvasGroup>();
    if (!group) throw engine::NullReferenceError("\"" + GetNode().Name() + "\" has no CanvasGroup");
    group->alpha = 1;
}

void NativeAdsScript::HandleNativeAdFailedToLoad(const AdSdk::EventArgs& args) {
    Log("Native ad failed to load: " + args.Message);
}

void NativeAdsScript::ShowNativeAd() {
    if (!unifiedNativeAdLoaded) return;
    // Cleared before anything can throw, so one received ad is shown at most once; a second call
    // without a new ad does nothing.
    unifiedNativeAdLoaded = false;
    if (!nativeAd) throw engine::NullReferenceError("no native ad was received");
    AdSdk::NativeAd& ad = *nativeAd;

    engine::TextureRef icon = ad.GetIconTexture();
    engine::Node& iconNode = nativeAdIconImage->GetNode();
    // Activates the icon's node before it is filled and registered with the ad below.
    iconNode.SetActive(true);

    nativeAdHeadingText->text = ad.GetHeadlineText();
    nativeAdAdvertiserText->text = ad.GetAdvertiserText();
    nativeAdStoreText->text = ad.GetStore();
    nativeAdBodyText->text = ad.GetBodyText();

    nativeAdIconImage->texture = icon;
    nativeAdCanvas->alpha = 1;
    nativeAdChoicesAdImage->texture = ad.GetAdChoicesLogoTexture();

    // The advertiser and the store are not registered.
    ad.RegisterIconImageGameObject(iconNode);
    // Registration hands the ad the nodes that display its parts, so these must be the same
    // widgets that were filled above.
    ad.RegisterAdChoicesLogoGameObject(nativeAdChoicesAdImage->GetNode());
    ad.RegisterHeadlineTextGameObject(nativeAdHeadingText->GetNode());
    ad.RegisterBodyTextGameObject(nativeAdBodyText->GetNode());
}
