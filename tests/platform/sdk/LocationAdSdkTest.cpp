/*
 * Checks the location-based ad SDK: when its callbacks arrive, what they print, and when it covers
 * the game. Requests such as CacheInterstitial and ShowInterstitial return first, and their
 * callbacks come in a later frame. The fixture's handlers write the names into heard and answer
 * questions with answer, which a test can change at any moment. Tests that do not care about the
 * start run one frame before Listen, so that didInitialize is already past.
 */
#include "platform/sdk/LocationAdSdk.h"

#include <gtest/gtest.h>

#include "tests/platform/sdk/SdkFixture.h"

namespace {

using Callback = LocationAdSdk::Callback;
using Lines = std::vector<std::string>;
const LocationAdSdk::Location kHome = LocationAdSdk::Location::HomeScreen();

class LocationAdSdkTest : public sdktest::SdkFixture {
   protected:
    // Hears every callback as "NAME" or "NAME ERROR"; answers `answer` to the questions.
    void Listen() {
        // Relies on the callback values running from 0 to kCallbackCount - 1, so that the cast
        // reaches each of them.
        for (size_t i = 0; i < LocationAdSdk::kCallbackCount; ++i)
            location->AddCallback(Callback(i), this, [this](const LocationAdSdk::CallbackArgs& a) {
                std::string s(LocationAdSdk::CallbackName(a.which));
                // A failed load gets its reason appended, as in "didFailToLoadInterstitial
                // NoAdFound".
                if (a.which == Callback::didFailToLoadInterstitial)
                    s += " " + std::string(LocationAdSdk::ErrorName(a.error));
                heard.push_back(s);
                // Read through this when the callback fires, so setting answer after Listen still
                // takes effect.
                return answer;
            });
    }
    Lines heard;
    bool answer = true;
};

TEST_F(LocationAdSdkTest, SaysOnceAtStartWhetherItIsInitialized) {
    BootSdks();
    // Must come before the first frame, because didInitialize is delivered there and is not
    // repeated in the 120 frames after.
    Listen();
    EXPECT_TRUE(location->IsInitialized());
    eng->Frame();
    EXPECT_EQ(heard, Lines{"didInitialize"});
    eng->Frames(120);
    EXPECT_EQ(heard, Lines{"didInitialize"});
    location->SetInitialized(false);
    EXPECT_FALSE(location->IsInitialized());
    EXPECT_EQ(SdkLines("[sdk] LocationAdSdk IsInitialized"),
              (Lines{"[sdk] LocationAdSdk IsInitialized -> true", "[sdk] LocationAdSdk IsInitialized -> false"}));
}

TEST_F(LocationAdSdkTest, CachesAfterTheDelayOrFailsWithAnError) {
    BootSdks();
    eng->Frame();
    Listen();
    location->CacheInterstitial(kHome);
    location->CacheInterstitial(kHome);  // one on its way serves
    eng->Frames(59);
    EXPECT_EQ(heard, Lines{});
    eng->Frame();
    // Two requests for the same location gave one callback.
    EXPECT_EQ(heard, Lines{"didCacheInterstitial"});
    EXPECT_TRUE(location->HasInterstitial(kHome));

    heard.clear();
    location->SetFill(false);
    // Three loads follow one another: no fill gives NoAdFound, the forced error gives
    // NetworkFailure although fill is back on, and the third finds the forced error used up and
    // succeeds.
    location->CacheInterstitial({"Level Complete"});
    eng->Frames(60);
    location->SetFill(true);
    location->FailNextLoad(LocationAdSdk::LoadError::NetworkFailure);
    location->CacheInterstitial({"Level Complete"});
    eng->Frames(60);
    location->CacheInterstitial({"Level Complete"});
    eng->Frames(60);
    EXPECT_EQ(heard, (Lines{"didFailToLoadInterstitial NoAdFound", "didFailToLoadInterstitial NetworkFailure",
                            "didCacheInterstitial"}));
    EXPECT_EQ(SdkLines("[sdk] LocationAdSdk didFail"),
              (Lines{"[sdk] LocationAdSdk didFailToLoadInterstitial \"Level Complete\" NoAdFound",
                     "[sdk] LocationAdSdk didFailToLoadInterstitial \"Level Complete\" NetworkFailure"}));

    heard.clear();
    location->SetInitialized(false);
    location->CacheInterstitial({"Elsewhere"});
    // One frame is enough: the refusal does not wait out the 60 frames of a load.
    eng->Frame();
    EXPECT_EQ(heard, Lines{"didFailToLoadInterstitial NotInitialized"});
}

TEST_F(LocationAdSdkTest, ShowsWhatIsCachedWhenTheAppSaysYesAndCoversTheGame) {
    BootSdks();
    eng->Frame();
    Listen();
    location->ShowInterstitial(kHome);
    eng->Frames(2);
    EXPECT_EQ(heard, Lines{}) << "nothing cached, nothing shown";

    location->CacheInterstitial(kHome);
    eng->Frames(60);
    // Turns the answer to shouldDisplayInterstitial into a no. The refusal leaves the cached ad in
    // place for the second attempt.
    answer = false;
    location->ShowInterstitial(kHome);
    eng->Frames(2);
    EXPECT_FALSE(eng->IsCovered()) << "the app said no";
    EXPECT_TRUE(location->HasInterstitial(kHome));

    answer = true;
    heard.clear();
    location->ShowInterstitial(kHome);
    EXPECT_FALSE(eng->IsCovered()) << "the question comes first, in the SDK step";
    // The question, the yes and the display all happen within this frame.
    eng->Frame();
    EXPECT_TRUE(eng->IsCovered());
    int updates = probe->updates;
    // Display began in the frame above; 299 more keep the game covered and the 300th ends the ad.
    eng->Frames(299);
    EXPECT_EQ(probe->updates, updates);
    EXPECT_TRUE(eng->IsCovered());
    eng->Frame();
    EXPECT_FALSE(eng->IsCovered());
    EXPECT_EQ(heard, (Lines{"shouldDisplayInterstitial", "didDisplayInterstitial", "didDismissInterstitial",
                            "didCloseInterstitial"}));
    EXPECT_FALSE(location->HasInterstitial(kHome)) << "shown once";
}

TEST_F(LocationAdSdkTest, ClosingByHandAndAutomaticCaching) {
    BootSdks();
    eng->Frame();
    Listen();
    location->SetAutoCacheAds(true);
    location->CacheInterstitial(kHome);
    eng->Frames(60);
    location->ShowInterstitial(kHome);
    eng->Frames(10);
    ASSERT_TRUE(location->IsShowing());
    // Takes the ad down at once, while its dismiss and close callbacks wait for a later frame.
    // That is why they still show up after heard is cleared.
    EXPECT_TRUE(location->CloseFullScreen());
    EXPECT_FALSE(location->CloseFullScreen());
    EXPECT_FALSE(eng->IsCovered());
    heard.clear();
    eng->Frames(60);
    EXPECT_EQ(heard, (Lines{"didDismissInterstitial", "didCloseInterstitial", "didCacheInterstitial"}))
        << "automatic caching brings the next one";
}

TEST_F(LocationAdSdkTest, CallbacksAreAddedAndRemovedPerOwner) {
    BootSdks();
    int a = 0, b = 0;
    // The addresses of these two serve as owner keys; their values play no part.
    int ownerA = 0, ownerB = 0;
    // The comma expression counts the call and then returns true, which gives the lambda a bool
    // result.
    location->AddCallback(Callback::didClickInterstitial, &ownerA, [&](const auto&) { return ++a, true; });
    location->AddCallback(Callback::didClickInterstitial, &ownerB, [&](const auto&) { return ++b, true; });
    location->RemoveCallback(Callback::didClickInterstitial, &ownerA);
    location->RemoveCallback(Callback::didCacheInterstitial, &ownerB);  // not added there: nothing changes
    location->Raise({.which = Callback::didClickInterstitial, .location = kHome});
    eng->Frame();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(location->HandlerCount(Callback::didClickInterstitial), 1u);
}

TEST_F(LocationAdSdkTest, EachCallbackPrintsItsArgumentsInItsOwnOrder) {
    BootSdks();
    eng->Frame();
    // Takes the lines printed during the start, so that the check below sees the four raised here
    // and nothing else.
    SdkLines("[sdk] LocationAdSdk");
    // Which fields are printed depends on the callback: location and error, location and reward,
    // none, or location alone. Quotes inside a name are escaped.
    location->Raise(
        {.which = Callback::didFailToRecordClick, .location = kHome, .error = LocationAdSdk::LoadError::Internal});
    location->Raise({.which = Callback::didCompleteRewardedVideo, .location = kHome, .reward = 15});
    location->Raise({.which = Callback::didPauseClickForConfirmation});
    location->Raise({.which = Callback::shouldDisplayRewardedVideo, .location = {"say \"hi\""}});
    eng->Frame();
    EXPECT_EQ(SdkLines("[sdk] LocationAdSdk"),
              (Lines{"[sdk] LocationAdSdk didFailToRecordClick \"Home Screen\" Internal",
                     "[sdk] LocationAdSdk didCompleteRewardedVideo \"Home Screen\" 15",
                     "[sdk] LocationAdSdk didPauseClickForConfirmation",
                     "[sdk] LocationAdSdk shouldDisplayRewardedVideo \"say \\\"hi\\\"\""}));
}
}  // namespace
