#pragma once

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"

// An enemy base: a stationary target that loses health to projectiles, explodes and is counted.
// It leaves no supply drop.
class Base : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<Base>& c);

    engine::Ref<engine::Image> HealthBar;
    float MaxHealth = 100;
    bool isDead = false;
    engine::Ref<engine::Node> BlastObj;
    engine::ClipRef Blastsound;
    engine::Ref<engine::Node> Fire;
    engine::Ref<engine::Node> Red_Obj;
    engine::Ref<engine::Node> CanvasObj;

    void Blast();

   protected:
    void OnTriggerEnter(engine::Collider& other) override;
};
