/*
 * Plays the consent scene from the real scene files through FrontRun, then a small hand-written
 * scene through the engine fixture. Saved preferences outlive each Start, so one test can cover a
 * first start that asks and a later one that does not. The answer is followed along three paths:
 * the stored integer, the static flag in MediationSettings and the log line. That flag is shared
 * by the whole process, so tests set it before they rely on it.
 */
#include "frontend/UserConsentManager.h"

#include <gtest/gtest.h>

#include "ads/MediationSettings.h"
#include "helpers/FrontRun.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

const std::string kTerms = "Canvas/TermsPanel";

// One button and what pressing it must leave behind. The preference is an integer, 0 or 1, while
// the ad setting is a bool, so both forms are listed, and the line includes the [log] prefix
// because it is matched whole.
struct AnswerCase {
    const char* button;
    int stored;
    bool consent;
    const char* line;
};

class UserConsentAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

// 1 s after the answer the next step is scheduled, 5 s later the scene at build index 1 loads.
TEST_P(UserConsentAnswerTest, FirstStartStoresTheAnswerAndMovesOnSixSecondsLater) {
    const AnswerCase& c = GetParam();
    // Starts from the opposite of the expected value, so the later check passes only if the tap
    // really wrote the setting.
    MediationSettings::userConsent = !c.consent;
    FrontRun run;
    run.Start();
    ASSERT_EQ(run.Scene(), "Consent");
    EXPECT_TRUE(run.Active(kTerms));
    EXPECT_FALSE(run.Prefs().HasKey("TermsShown"));

    run.Frames(1);
    run.Tap(kTerms + "/" + c.button);
    // The default of -1 tells a missing key apart from a stored 0, which is the No answer.
    EXPECT_EQ(run.Prefs().GetInt("userConsent", -1), c.stored);
    EXPECT_EQ(run.Prefs().GetInt("TermsShown"), 1);
    EXPECT_EQ(MediationSettings::userConsent, c.consent);
    EXPECT_EQ(run.Count(c.line), 1u);
    EXPECT_FALSE(run.Active(kTerms));

    // At 60 fps the 1 s and 5 s waits make 360 frames, so frame 359 must still show the consent
    // scene and the next one the menu.
    run.Frames(359);
    EXPECT_EQ(run.Scene(), "Consent");
    run.Frames(1);
    EXPECT_EQ(run.Scene(), "Main_Menu");

    // A later start asks nothing: the stored answer is handed over and the menu follows after 7 s.
    MediationSettings::userConsent = !c.consent;
    // Start clears the recorded lines but keeps the preferences, so the count of 1 below belongs
    // to this second run alone.
    run.Start();
    EXPECT_FALSE(run.Active(kTerms));
    EXPECT_EQ(MediationSettings::userConsent, c.consent);
    EXPECT_EQ(run.Count(c.line), 1u);
    // 7 s are 420 frames: 419 pass without a change and the last one loads the menu.
    run.Frames(419);
    EXPECT_EQ(run.Scene(), "Consent");
    run.Frames(1);
    EXPECT_EQ(run.Scene(), "Main_Menu");
    EXPECT_EQ(run.Errors(), std::vector<std::string>{});
}

// The button name becomes the test name suffix, so it has to stay unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    Answers, UserConsentAnswerTest,
    ::testing::Values(AnswerCase{"NoBtn", 0, false, "[log] Consent handed to the ad mediation: False"},
                      AnswerCase{"YesBtn", 1, true, "[log] Consent handed to the ad mediation: True"}),
    [](const auto& info) { return std::string(info.param.button); });

TEST(UserConsentManagerTest, StartsTheClockItsWaitsRunOn) {
    FrontRun run;
    run.Prefs().SetInt("TermsShown", 1);
    run.Start("Main_Menu");
    // Stopping the clock in the menu stands for a scene left while paused. Unless the consent
    // scene sets the scale back to 1, its 7 s wait would not run out.
    run.Engine().clock.SetTimeScale(0);
    run.Load("Consent");
    EXPECT_EQ(run.Engine().clock.TimeScale(), 1);
    run.Wait(7);
    EXPECT_EQ(run.Scene(), "Main_Menu");
}

TEST(UserConsentManagerTest, TheTermsLinksOpenTheirPages) {
    FrontRun run;
    run.Start();
    run.Frames(1);
    auto& label = run.Get<engine::LinkText>(kTerms + "/TermsText");
    EXPECT_TRUE(label.HasLink("privacy"));
    EXPECT_TRUE(label.HasLink("terms"));
    // Lines logged before this point are left out, so the exact list below holds just what the two
    // link taps produced.
    size_t mark = run.Mark();
    label.TapLink("terms");
    label.TapLink("privacy");
    EXPECT_EQ(run.Since(mark),
              (std::vector<std::string>{"[log] Click on the terms", "[url] https://steeldune.example/terms",
                                        "[log] Click on the privacy", "[url] https://steeldune.example/privacy"}));
}

class ConsentElsewhereTest : public enginetest::EngineFixture {
   protected:
    ConsentElsewhereTest() { RegisterGameTypes(engine::TypeRegistry::Global()); }
};

// Elsewhere the component only serves its buttons: no scene change, only the backdrop hidden.
TEST_F(ConsentElsewhereTest, AnswersUpdateTheConfigurationWithoutLeavingTheScene) {
    // The extra scene comes first so that Settings is not the scene at build index 0, which is
    // what switches the component to its quieter behaviour.
    AddScene("First", R"({"nodes": [{"name": "Lone"}]})");
    AddScene("Settings", R"({"nodes": [
        {"name": "Consent", "components": [{"type": "UserConsentManager", "TermsPanel": "Terms", "Background": "Backdrop"}]},
        {"name": "Terms"}, {"name": "Backdrop"}]})");
    prefs->SetInt("TermsShown", 1);
    prefs->SetInt("userConsent", 1);
    MediationSettings::userConsent = true;
    engine::Engine& e = Boot("Settings");
    EXPECT_TRUE(e.Find("Terms")) << "the terms stay as configured";
    EXPECT_FALSE(e.Find("Backdrop"));
    auto* consent = NodeAt("Consent").GetComponent<UserConsentManager>();
    ASSERT_TRUE(consent);
    EXPECT_TRUE(MediationSettings::userConsent) << "nothing is handed over outside the first scene";

    // The handler is called directly because this scene has no buttons to tap.
    consent->OnClickNo();
    EXPECT_EQ(prefs->GetInt("userConsent", -1), 0);
    EXPECT_EQ(prefs->GetInt("TermsShown"), 1);
    EXPECT_FALSE(MediationSettings::userConsent);
    EXPECT_FALSE(e.Find("Terms"));
    // 600 frames are 10 s, well past the 7 s after which the consent scene would have moved on.
    e.Frames(600);
    EXPECT_EQ(e.scenes.ActiveSceneName(), "Settings");
    // The list must hold exactly one line: a hand-over at boot would add a second one, reading
    // True.
    EXPECT_EQ(TakeLogs(), std::vector<std::string>{"Consent handed to the ad mediation: False"});
}

}  // namespace
