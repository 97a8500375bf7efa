/*
 * Runs the main menu: Awake restores normal time and requests the ads, Start shows the banner and
 * the coin balance, and Update waits for the back key. The isExit flag ties Update to No: Update
 * raises it along with the exit question, and No lowers it.
 */
#include "frontend/mainmenu.h"

#include "ads/MediationSettings.h"
#include "frontend/Common.h"
#include "platform/engine/Engine.h"

void mainmenu::Describe(engine::ClassBuilder<mainmenu>& c) {
    c.Configured("btnPressed", &mainmenu::btnPressed)
        .Configured("exitPanel", &mainmenu::exitPanel)
        .Configured("TotalCashMM", &mainmenu::TotalCashMM)
        .Field("isExit", &mainmenu::isExit)
        .Op("OnBtnPlay", &mainmenu::OnBtnPlay)
        .Op("Quit", &mainmenu::Quit)
        .Op("No", &mainmenu::No)
        .Op("MoreApps", &mainmenu::MoreApps);
}

void mainmenu::Awake() {
    Clock().SetTimeScale(1);
    isExit = false;
    if (AdsPluginScript* plugin = AdsPluginScript::Instance.Get()) {
        plugin->RequestInterstitial(MediationSettings::interOnAppExitAdUnitId);
        plugin->RequestBanner(MediationSettings::bannerAdUnitId);
    }
}

void mainmenu::Start() {
    frontend::ShowAds(AdsController::Ads_Type::Banner);
    // Written once: nothing in the menu changes the balance.
    TotalCashMM->text = frontend::CoinText(Prefs());
}

void mainmenu::Update() {
    // Acts on the key's release. While isExit is set, further releases are ignored, so the
    // question and its ad are not raised twice.
    if (!GetInput().GetKeyUp(engine::kBackKey) || isExit) return;
    isExit = true;
    exitPanel->SetActive(true);
    // The dispatcher is a survivor of the boot scene; by the menu it exists.
    AdsController::_Instance->ShowAds(AdsController::Ads_Type::Exit);
}

void mainmenu::OnBtnPlay() { frontend::PlayClick(*this, btnPressed); }

void mainmenu::Quit() { GetEngine().app.Quit(); }

// Lets Update answer the back key again.
void mainmenu::No() { isExit = false; }

void mainmenu::MoreApps(std::string Link) { GetEngine().app.OpenURL(Link); }
