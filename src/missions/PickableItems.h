#pragma once

#include <string>

#include "platform/engine/Component.h"

// A button target that takes nothing: pick-ups are taken through BulletsHandler.PickItem.
class PickableItems : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<PickableItems>& c);

    // Declared for the scene's buttons; nothing fills or reads it.
    struct ItemDetails {
        std::string Name;
        int Quantity = 0;
    };

    void PickBtnPress() {}
};
