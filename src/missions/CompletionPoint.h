#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Hook.h"
#include "platform/engine/Node.h"

// A trigger point with configured reactions by the tag of what enters or leaves it.
class CompletionPoint : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<CompletionPoint>& c);

    struct Events {
        static void Describe(engine::RecordBuilder<Events>& r);
        std::string Tag;
        engine::Hook Event;
    };

    // Every entry whose Tag matches fires, in list order.
    std::vector<Events> AllEvents;
    std::vector<Events> ExitEvents;
    // What Climb moves.
    engine::Ref<engine::Node> Player;

    void Climb(engine::Ref<engine::Node> Obj);

   protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

   private:
    void Fire(const std::vector<Events>& list, std::string tag, std::string_view listName) const;
};
