/*
 * Prints each analytics event and then keeps it in a list; the static shorthands forward to the
 * component that Awake put in Instance and do nothing when there is none.
 */
#include "platform/sdk/AnalyticsService.h"

#include "platform/engine/Node.h"
#include "platform/engine/Reflection.h"

void AnalyticsService::Describe(engine::ClassBuilder<AnalyticsService>& c) {
    c.Static("Instance", &Instance)
        .Op("NewProgressionEvent", &AnalyticsService::NewProgressionEvent)
        .Op("NewDesignEvent", &AnalyticsService::NewDesignEvent);
}

void AnalyticsService::Awake() { Instance = this; }

void AnalyticsService::NewProgressionEvent(ProgressionStatus status, std::string name) {
    Print("[analytics] progression " + std::string(engine::EnumName(status)) + " " + engine::EscapeText(name));
    // The name is moved from here, so the line above has to print it first.
    events.push_back({Kind::Progression, status, std::move(name)});
}

void AnalyticsService::NewDesignEvent(std::string name) {
    Print("[analytics] design " + engine::EscapeText(name));
    // Design events have no status; the fixed Start keeps two with the same name equal.
    events.push_back({Kind::Design, ProgressionStatus::Start, std::move(name)});
}

void AnalyticsService::Progression(ProgressionStatus status, const std::string& name) {
    if (AnalyticsService* s = Instance.Get()) s->NewProgressionEvent(status, name);
}

void AnalyticsService::Design(const std::string& name) {
    if (AnalyticsService* s = Instance.Get()) s->NewDesignEvent(name);
}
