#include "ads/AdsPluginScript.h"

#include <gtest/gtest.h>

#include "../missions/helpers/GameRun.h"

namespace {

using Lines = std::vector<std::string>;

TEST(AdsPluginScriptTest, EachCallPrintsOneLineWithItsArguments) {
    GameRun run;
    run.Boot("Main_Menu");
    AdsPluginScript& plugin = *AdsPluginScript::Instance;
    size_t mark = run.Mark();
    plugin.RequestInterstitial("ca-app-pub-1/2");
    plugin.RequestInterstitial("say \"hi\" \\ bye");
    plugin.HideBanner();
    const Lines expected{"[ads] AdsPluginScript.RequestInterstitial \"ca-app-pub-1/2\"",
                         "[ads] AdsPluginScript.RequestInterstitial \"say \\\"hi\\\" \\\\ bye\"",
                         "[ads] AdsPluginScript.HideBanner"};
    EXPECT_EQ(run.Since(mark), expected);
}

TEST(AdsPluginScriptTest, RectangleAndLocationCallsPrintTheirNames) {
    GameRun run;
    run.Boot("Main_Menu");
    AdsPluginScript& plugin = *AdsPluginScript::Instance;
    size_t mark = run.Mark();
    plugin.RequestRectangle(AdsPluginScript::AdPosition::TopRight);
    plugin.ShowRectangleAd();
    plugin.HideRectangleAd();
    plugin.RequestLocationInterstitial();
    plugin.ShowLocationInterstitial();
    const Lines expected{"[ads] AdsPluginScript.RequestRectangle TopRight", "[ads] AdsPluginScript.ShowRectangleAd",
                         "[ads] AdsPluginScript.HideRectangleAd", "[ads] AdsPluginScript.RequestLocationInterstitial",
                         "[ads] AdsPluginScript.ShowLocationInterstitial"};
    EXPECT_EQ(run.Since(mark), expected);
}

TEST(AdsPluginScriptTest, RewardedVideoIsReadyOnlyWhenSaidSo) {
    GameRun run;
    run.Boot("Main_Menu");
    AdsPluginScript& plugin = *AdsPluginScript::Instance;
    size_t mark = run.Mark();
    EXPECT_FALSE(plugin.isrewardedAvailable());
    AdsPluginScript::SetRewardedReady(true);
    EXPECT_TRUE(plugin.isrewardedAvailable());
    AdsPluginScript::SetRewardedReady(false);
    EXPECT_FALSE(plugin.isrewardedAvailable());
    EXPECT_EQ(run.Since(mark), Lines(3, "[ads] AdsPluginScript.isrewardedAvailable"));
}

TEST(AdsPluginScriptTest, OperationsCanBeBoundByName) {
    GameRun run;
    run.Boot("Main_Menu");
    const engine::ClassInfo* cls = engine::TypeRegistry::Global().Find("AdsPluginScript");
    ASSERT_NE(cls, nullptr);
    std::vector<engine::LoadError> errors;
    struct Ctx : engine::ReadContext {
        engine::Node* FindNode(const std::string&) override { return nullptr; }
        const engine::TemplateDesc* FindTemplate(const std::string&) override { return nullptr; }
        engine::Assets& GetAssets() override { throw std::logic_error("no assets"); }
    } ctx;
    ctx.errors = &errors;
    auto call = cls->FindOp("RequestInterstitial")->bind(engine::json::array({"unit"}), ctx);
    ASSERT_TRUE(call.has_value());
    EXPECT_FALSE(cls->FindOp("HideBanner")->bind(engine::json::array({"extra"}), ctx).has_value());
    size_t mark = run.Mark();
    (*call)(*AdsPluginScript::Instance);
    EXPECT_EQ(run.Since(mark), Lines{"[ads] AdsPluginScript.RequestInterstitial \"unit\""});
    ASSERT_NE(cls->FindOp("isrewardedAvailable"), nullptr);
    ASSERT_NE(cls->FindStatic("Instance"), nullptr);
}

}  // namespace
