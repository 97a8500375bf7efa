/*
 * Watches the tank's speed each frame and counts RefillTime down while the tank is slow. Driving
 * off swaps the point's two children and resets the time; reaching 0 fills the tank in FuelHandler
 * and switches this node off. OnEnable restarts the countdown for the next use.
 */
#include "missions/Refiller.h"

#include <cstdio>
#include <string>

#include "missions/FuelHandler.h"
#include "missions/GamePlayController.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/TankKit.h"

namespace {

constexpr float kRefillSeconds = 5;

// Rounds to two decimals, so 4.987 reads "4.99"; 64 bytes hold even the largest float in this
// format.
std::string TwoDecimals(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", double(value));
    return buf;
}

}  // namespace

void Refiller::Describe(engine::ClassBuilder<Refiller>& c) {
    c.Field("RefillTime", &Refiller::RefillTime)
        .Field("speed", &Refiller::speed)
        .Configured("RefillObj", &Refiller::RefillObj);
}

void Refiller::OnEnable() { RefillTime = kRefillSeconds; }

void Refiller::Update() {
    speed = FuelHandler::TankOf(*GamePlayController::Instance->Player).CurrentSpeed();
    auto* label = GetNode().GetComponent<engine::Text>();
    if (!label) throw engine::NullReferenceError("\"" + GetNode().Path() + "\" has no Text");

    // At exactly kFastSpeed neither this test nor the next one holds, so the countdown stands
    // still without being reset.
    if (speed < FuelHandler::kFastSpeed && RefillTime > 0) {
        RefillTime -= Clock().DeltaTime();
        label->text = TwoDecimals(RefillTime);
    }
    if (speed > FuelHandler::kFastSpeed) {
        RefillTime = kRefillSeconds;
        RefillObj->Child(0).SetActive(true);
        RefillObj->Child(1).SetActive(false);
    }
    // The last step can overshoot: 0.01 left and a frame of 0.02 give -0.01, which the label shows
    // as "0".
    if (RefillTime <= 0) {
        label->text = "0";
        GetNode().SetActive(false);
        FuelHandler& fuel = *FuelHandler::_instance;
        fuel.TotalFuel = 100;
        fuel.FuelBar->fillAmount = 1;
        fuel.AlertMsg->SetActive(false);
    }
}
