#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"

// The analytics SDK stand-in: keeps every event it is sent and prints it. It lives in the boot
// scene; game code reaches it through Instance and sends nothing when there is none.
class AnalyticsService : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<AnalyticsService>& c);

    enum class ProgressionStatus { Start, Complete, Fail };
    enum class Kind { Progression, Design };

    struct Event {
        Kind kind;
        ProgressionStatus status;  // progression events only
        std::string name;
        bool operator==(const Event&) const = default;
    };

    static inline engine::Ref<AnalyticsService> Instance;

    void NewProgressionEvent(ProgressionStatus status, std::string name);
    void NewDesignEvent(std::string name);
    const std::vector<Event>& Events() const { return events; }

    // Shorthands for game code: nothing is sent without a service.
    static void Progression(ProgressionStatus status, const std::string& name);
    static void Design(const std::string& name);

   protected:
    void Awake() override;

   private:
    std::vector<Event> events;
};

template <>
struct engine::EnumTraits<AnalyticsService::ProgressionStatus> {
    using E = AnalyticsService::ProgressionStatus;
    static constexpr std::array<std::pair<std::string_view, E>, 3> members{
        {{"Start", E::Start}, {"Complete", E::Complete}, {"Fail", E::Fail}}};
};
