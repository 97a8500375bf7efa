/*
 * Exposes one operation by name to the engine's reflection and passes its string argument straight
 * to AnalyticsService.
 */
#include "state/Analytic_Handler.h"

#include "platform/engine/Reflection.h"
#include "platform/sdk/AnalyticsService.h"

void Analytic_Handler::Describe(engine::ClassBuilder<Analytic_Handler>& c) {
    c.Op("AnalyticType", &Analytic_Handler::AnalyticType);
}

void Analytic_Handler::AnalyticType(std::string analytic) { AnalyticsService::Design(analytic); }
