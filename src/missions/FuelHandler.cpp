/*
 * Drains the tank's fuel as it drives and switches its controls off when none is left. Update does
 * this each frame from the speed that the tank controller reports, and also moves the bar and
 * raises the low-fuel alert. Refill, called with a refill point's node, either switches that
 * node's children or offers a rewarded ad. The ad's reward comes back through RefillReward, which
 * Awake registers and OnDestroy withdraws.
 */
#include "missions/FuelHandler.h"

#include "ads/RewardedHandler.h"
#include "missions/GamePlayController.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/Reflection.h"
#include "platform/kits/TankKit.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

namespace {
constexpr float kFullTank = 100;
constexpr float kLowFuel = 20;
constexpr int kFuelReward = 3;
const char* const kNoCanText = "You Don't Have Any Fuel Can . Watch Video Ad To Get One Fuel Can";
}  // namespace

void FuelHandler::Describe(engine::ClassBuilder<FuelHandler>& c) {
    using F = FuelHandler;
    c.Configured("TotalFuel", &F::TotalFuel)
        .Field("Player", &F::Player)
        .Field("EqpdlFuelCane", &F::EqpdlFuelCane)
        .Field("speed", &F::speed)
        .Configured("FuelBar", &F::FuelBar)
        .Configured("AlertMsg", &F::AlertMsg)
        .Configured("FuelVal", &F::FuelVal)
        .Configured("Refiller", &F::Refiller)
        .Static("_instance", &_instance)
        .Op("Refill", &F::Refill)
        .Op("RefillReward", &F::RefillReward);
}

TankKit::TankController& FuelHandler::TankOf(const engine::Node& tank) {
    auto* controller = tank.GetComponent<TankKit::TankController>();
    if (!controller) throw engine::NullReferenceError("\"" + tank.Path() + "\" has no TankKit::TankController");
    return *controller;
}

void FuelHandler::Awake() {
    _instance = this;
    RewardedHandler::Receive(RewardKind::Fuel, *this, &FuelHandler::RefillReward);
}

void FuelHandler::OnDestroy() { RewardedHandler::Leave(*this); }

void FuelHandler::Start() { Player = GamePlayController::Instance->Player; }

void FuelHandler::Update() {
    EqpdlFuelCane = Keys::Read(Prefs(), Keys::Fuel);
    TankKit::TankController& tank = TankOf(*Player);
    // Below kFastSpeed nothing is used, and speed, bar and alert keep their last state.
    if (const float now = tank.CurrentSpeed(); now >= kFastSpeed) {
        speed = now;
        // At speed 10 with FuelVal 0.05, a frame of 0.02 s takes 10 * 0.05 * 0.02 = 0.01 units.
        TotalFuel -= speed * FuelVal * Clock().DeltaTime();
        FuelBar->fillAmount = TotalFuel / kFullTank;
        if (TotalFuel <= kLowFuel) AlertMsg->SetActive(true);
    }
    // Set on every frame, not just on a change, so control returns by itself on the first update
    // after a refill. The last drain may take the fuel slightly below 0, which counts as empty.
    tank.canControl = TotalFuel > 0;
}

void FuelHandler::Refill(engine::Ref<engine::Node> obj) {
    if (Keys::Read(Prefs(), Keys::Fuel) >= 1) {
        // A refill uses no can: holding one is enough.
        obj->Child(0).SetActive(false);
        obj->Child(1).SetActive(true);
    } else {
        RewardedHandler::_Instance->CheckRewarded(kNoCanText);
        RewardedHandler::Rwd_Value = kFuelReward;
    }
}

void FuelHandler::RefillReward() {
    TotalFuel = kFullTank;
    AlertMsg->SetActive(false);
}
