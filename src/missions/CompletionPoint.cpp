/*
 * Raises configured events when something enters or leaves the trigger, chosen by the tag of its
 * node. Both handlers hand their own list to Fire, while Climb separately puts the player where a
 * given node stands.
 */
#include "missions/CompletionPoint.h"

#include "platform/engine/Physics.h"
#include "platform/engine/Reflection.h"

void CompletionPoint::Events::Describe(engine::RecordBuilder<Events>& r) {
    r.Field("Tag", &Events::Tag).Field("Event", &Events::Event);
}

void CompletionPoint::Describe(engine::ClassBuilder<CompletionPoint>& c) {
    c.Configured("AllEvents", &CompletionPoint::AllEvents)
        .Configured("ExitEvents", &CompletionPoint::ExitEvents)
        .Configured("Player", &CompletionPoint::Player)
        .Op("Climb", &CompletionPoint::Climb);
}

// Taking the tag by value is what keeps it fixed while the hooks run. A tag that matches no entry
// raises nothing.
void CompletionPoint::Fire(const std::vector<Events>& list, std::string tag, std::string_view listName) const {
    for (const Events& entry : list)
        if (entry.Tag == tag) entry.Event.Raise(*this, listName);
}

// By the tag as it was on entry, even if an earlier hook retags what entered.
void CompletionPoint::OnTriggerEnter(engine::Collider& other) { Fire(AllEvents, other.GetNode().Tag(), "AllEvents"); }

void CompletionPoint::OnTriggerExit(engine::Collider& other) { Fire(ExitEvents, other.GetNode().Tag(), "ExitEvents"); }

void CompletionPoint::Climb(engine::Ref<engine::Node> Obj) {
    engine::Node& player = *Player;
    const engine::Node& to = *Obj;
    // World values are copied, so the two nodes may sit under different parents.
    player.SetWorldPosition(to.WorldPosition());
    player.SetWorldRotation(to.WorldRotation());
}
