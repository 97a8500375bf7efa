/*
 * Follows the native ad panel from request to display, mostly by reading the SDK's log. The panel
 * sends two requests when its scene starts, stays transparent until an ad arrives, then registers
 * its parts with the ad and fills in its texts and images. Other cases cover enabling the panel
 * again, requests that get no fill, and ads that arrive after the scene has been left.
 */
#include "ads/NativeAdsScript.h"

#include <gtest/gtest.h>

#include "ads/MedaitionSetting.h"
#include "tests/ads/AdsRun.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kPanel = "Canvas/MainPanel/NativeAd";

class NativeAdsScriptTest : public ::testing::Test {
   protected:
    // Looked up anew on each call, so it also works after a scene load has built a new panel.
    NativeAdsScript& Panel() { return *run.At(kPanel).GetComponent<NativeAdsScript>(); }
    float PanelAlpha() { return run.At(kPanel).GetComponent<engine::CanvasGroup>()->alpha; }
    // Counts from the start of the run, so the numbers in the tests are running totals: 2 after
    // the boot, 3 after the first enabling, 4 after the second.
    size_t Requests() {
        size_t n = 0;
        for (const auto& l : run.Since(0, "[sdk] AdSdk adloader"))
            if (l.find(" LoadAd ") != std::string::npos) ++n;
        return n;
    }
    AdsRun run;
};

TEST_F(NativeAdsScriptTest, AFreshPanelAsksTwiceAndShowsTheSecondAdOverTheFirst) {
    run.Boot("Main_Menu");
    Lines creates;
    for (const auto& l : run.Since(0, "[sdk] AdSdk adloader"))
        if (l.find(" Create ") != std::string::npos) creates.push_back(l.substr(l.find(" Create ")));
    // Two equal lines: both loaders are created for the same unit.
    EXPECT_EQ(creates, Lines(2, " Create \"" + MedaitionSetting::nativeAdId + "\" Unified"));
    EXPECT_EQ(Requests(), 2u);
    EXPECT_EQ(PanelAlpha(), 0) << "invisible until an ad arrives";
    EXPECT_FALSE(run.Active(kPanel + "/AdArea/Icon"));
    run.Engine().Frames(60);

    // The ads delivered, in order: "... OnNativeAdLoaded native#N".
    Lines delivered;
    // 18 is the length of the searched text with both its spaces, so \" OnNativeAdLoaded
    // native#2\" leaves \"native#2\".
    for (const auto& l : run.Since(0, "[sdk] AdSdk adloader"))
        if (auto at = l.find(" OnNativeAdLoaded "); at != std::string::npos) delivered.push_back(l.substr(at + 18));
    ASSERT_EQ(delivered.size(), 2u);
    NativeAdsScript& panel = Panel();
    ASSERT_TRUE(panel.nativeAd);
    EXPECT_EQ(panel.nativeAd->Name(), delivered[1]) << "the second ad";
    // The flag marks a received ad that is not yet shown. It is down again once the ad is on
    // screen, which is why a later enabling asks anew.
    EXPECT_FALSE(panel.unifiedNativeAdLoaded);
    EXPECT_EQ(run.Count("[log] ****************Native Ad  ----   loaded***********"), 2u);
    const Lines registered{"icon " + kPanel + "/AdArea/Icon", "adChoices " + kPanel + "/AdArea/AdChoices",
                           "headline " + kPanel + "/AdArea/Headline", "body " + kPanel + "/AdArea/Body"};
    EXPECT_EQ(panel.nativeAd->Registered(), registered) << "advertiser and store are not registered";
    // Four lines for four registered parts: icon, ad choices, headline and body.
    EXPECT_EQ(run.Since(0, "[sdk] AdSdk " + delivered[0] + " Register").size(), 4u)
        << "the first ad was registered too";

    EXPECT_EQ(PanelAlpha(), 1);
    EXPECT_EQ(panel.nativeAdCanvas->alpha, 1);
    EXPECT_TRUE(run.Active(kPanel + "/AdArea/Icon"));
    const AdSdk::NativeContent& test = run.Sdk().testNativeAd;
    EXPECT_EQ(panel.nativeAdHeadingText->text, test.headline);
    EXPECT_EQ(panel.nativeAdAdvertiserText->text, test.advertiser);
    EXPECT_EQ(panel.nativeAdStoreText->text, test.store);
    EXPECT_EQ(panel.nativeAdBodyText->text, test.body);
    EXPECT_EQ(panel.nativeAdIconImage->texture.Name(), test.icon);
    EXPECT_EQ(panel.nativeAdChoicesAdImage->texture.Name(), test.adChoices);
    EXPECT_FALSE(test.headline.empty());
    EXPECT_FALSE(test.icon.empty());
}

TEST_F(NativeAdsScriptTest, EnablingAsksAgainWhileNoReceivedAdWaits) {
    run.Boot("Main_Menu");
    EXPECT_EQ(Requests(), 2u);
    engine::Node& node = run.At(kPanel);
    node.SetActive(false);
    node.SetActive(true);
    EXPECT_EQ(Requests(), 3u) << "nothing arrived yet";
    run.Engine().Frames(60);
    node.SetActive(false);
    node.SetActive(true);
    EXPECT_EQ(Requests(), 4u) << "the received ad is on screen: the flag is down again";
}

TEST_F(NativeAdsScriptTest, AFailedLoadIsLoggedAndThePanelStaysInvisible) {
    run.Boot("AdTest");
    // Fill is switched off from another scene, before the menu's panel exists, so both of its
    // first requests fail.
    run.Sdk().SetFill(AdSdk::Kind::Native, false);
    run.Engine().scenes.LoadScene("Main_Menu");
    run.Engine().CompletePendingLoad();
    run.Engine().Frames(120);
    EXPECT_EQ(run.Count("[log] Native ad failed to load: No fill"), 2u);
    EXPECT_EQ(PanelAlpha(), 0);
    EXPECT_FALSE(Panel().nativeAd);
    EXPECT_EQ(Requests(), 2u) << "nothing retries";
}

TEST_F(NativeAdsScriptTest, AnAdArrivingAfterItsSceneIsGoneDoesNothing) {
    run.Boot("Main_Menu");
    run.Engine().scenes.LoadScene("AdTest");
    run.Engine().CompletePendingLoad();
    // Twice the 60 frames in which the ads arrive in the first test, so both would have been
    // delivered by now.
    run.Engine().Frames(120);
    EXPECT_EQ(run.Count("[log] ****************Native Ad  ----   loaded***********"), 0u);
    EXPECT_EQ(run.Since(0, "[error]"), Lines{});
}

}  // namespace
