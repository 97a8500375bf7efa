#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Node.h"

// A distance label over a target: it faces the player's tank, grows with the distance so it keeps
// about the same size on screen, and reads "[N M]".
class ScaleMeshText : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<ScaleMeshText>& c);

    // The distance at which the label has its configured size.
    float distance = 7;
    engine::Vec3 startScale{};
    // Turned to face the player along with the label.
    engine::Ref<engine::Node> Health;
    engine::Ref<engine::Node> Player;

   protected:
    void Start() override;
    void Update() override;
};
