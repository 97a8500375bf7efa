/*
 * Shows the saved coin total and turns a press on the free-coins button into a rewarded-video
 * offer; the coins themselves are added later by RewardedHandler::Reward.
 */
#include "ads/CoinPanel.h"

#include "platform/engine/Node.h"

#include <string>

#include "ads/RewardedHandler.h"
#include "platform/engine/Reflection.h"
#include "state/GlobalClass.h"

void CoinPanel::Describe(engine::ClassBuilder<CoinPanel>& c) {
    c.Configured("BtnPress", &CoinPanel::BtnPress)
        .Configured("StorePanel", &CoinPanel::StorePanel)
        .Configured("TotalCash", &CoinPanel::TotalCash)
        .Static("Instance", &Instance)
        .Op("OpenStore", &CoinPanel::OpenStore)
        .Op("FreeCoins", &CoinPanel::FreeCoins);
}

void CoinPanel::Awake() {
    Instance = this;
    GetNode().KeepAlive();
}

// Reads the saved total each frame, so coins added elsewhere appear without a notification.
void CoinPanel::Update() { TotalCash->text = std::to_string(Keys::Read(Prefs(), Keys::TotalCoin)); }

void CoinPanel::OpenStore() { StorePanel->SetActive(true); }

void CoinPanel::FreeCoins() {
    RewardedHandler::_Instance->CheckRewarded("Watch Video Ad To Get 25 Coins..");
    // CheckRewarded only opens the offer and does not read the kind, so setting it afterwards is
    // early enough for Reward.
    RewardedHandler::Rwd_Value = 1;
}
