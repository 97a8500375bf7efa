#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"

// The dashboard's supply counters, and the pick button that takes the pick-up on offer.
class BulletsHandler : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<BulletsHandler>& c);

    engine::Ref<engine::Text> BulletsTxt;
    engine::Ref<engine::Text> MissileTxt;
    engine::Ref<engine::Text> MiniRocketTxt;
    engine::Ref<engine::Text> LaserMissileTxt;
    engine::Ref<engine::Text> GuidedMissileTxt;
    // Fuel cans, not the tank's fuel.
    engine::Ref<engine::Text> FuelTxt;
    static inline engine::Ref<BulletsHandler> _Instance;

    void ShowBulletsValue();
    void UpdateBullets(std::string Name);
    void PickItem();

    // A count as the dashboard shows it: at least two digits.
    static std::string TwoDigits(int count);

   protected:
    void Awake() override;
    void Start() override;

   private:
    engine::Ref<engine::Text>* LabelOf(std::string_view key);
};
