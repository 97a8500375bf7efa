#pragma once

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"

namespace Vexa {

// The damage the player's tank takes from enemy shots. The first hit on an empty bar offers the
// health video once per mission; without that rescue the tank explodes and the mission fails.
class PlayerController : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<PlayerController>& c);

    // The fill is the tank's health: 1 full, 0 or less empty.
    engine::Ref<engine::Image> HealthBar;
    bool isDead = false;
    float MaxHealth = 100;
    engine::Ref<engine::Node> BlastObj;
    engine::ClipRef Blastsound;
    engine::Ref<engine::Node> Fire;
    // The health video was granted in this mission.
    bool healthchance = false;
    static inline engine::Ref<PlayerController> Instance;

    void HealthReward();
    void Blast();

   protected:
    void Awake() override;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnDestroy() override;
};

}  // namespace Vexa
