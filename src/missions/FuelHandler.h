#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"

namespace TankKit {
class TankController;
}

// The tank's fuel: it drains while the tank drives at speed 4 or more, and the tank answers its
// controls only while some is left. Refill points fill it again.
class FuelHandler : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<FuelHandler>& c);

    // Fuel in the tank, 0 to 100; not saved, each mission starts from the configured value.
    float TotalFuel = 100;
    engine::Ref<engine::Node> Player;
    // The saved fuel cans, copied every frame.
    int EqpdlFuelCane = 0;
    // The speed last seen while driving fast.
    float speed = 0;
    engine::Ref<engine::Image> FuelBar;
    engine::Ref<engine::Node> AlertMsg;
    // Fuel used per unit of speed per second.
    float FuelVal = 0;
    // Configured for the scene; nothing here uses it.
    engine::Ref<engine::Node> Refiller;
    static inline engine::Ref<FuelHandler> _instance;

    void Refill(engine::Ref<engine::Node> obj);
    void RefillReward();

    // At and above it the tank uses fuel; above it a refill is abandoned.
    static constexpr float kFastSpeed = 4;
    // The tank controller of the player's tank, which reports its speed and takes the control switch.
    static TankKit::TankController& TankOf(const engine::Node& tank);

   protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};
