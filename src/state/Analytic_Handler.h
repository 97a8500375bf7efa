#pragma once

#include <string>

#include "platform/engine/Component.h"

// A button target that sends a design event named by the button's argument.
class Analytic_Handler : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<Analytic_Handler>& c);
    void AnalyticType(std::string analytic);
};
