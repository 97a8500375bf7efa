#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Hook.h"

// Runs configured hooks as its panel is shown (entry 0) and hidden (entry 1).
class ScreenHandler : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<ScreenHandler>& c);

    std::vector<engine::Hook> Events;

   protected:
    void OnEnable() override;
    void OnDisable() override;

   private:
    static void CheckEvents(const ScreenHandler& s, engine::ReadContext& ctx);
};
