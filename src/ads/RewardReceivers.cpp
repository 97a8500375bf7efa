/*
 * Sign-in fills a slot through Put, a reward or a failure runs it through Call, and Leave empties
 * it. The two directions treat a bad index differently: signing in throws, while Grant and Fail
 * just return false.
 */
#include "ads/RewardReceivers.h"

#include <stdexcept>

namespace {

bool InRange(int index, size_t size) { return index >= 0 && size_t(index) < size; }

}  // namespace

void RewardReceivers::Put(Slot& slot, engine::Component& owner,
                          std::function<void(engine::Component&, const std::string&)> call) {
    slot.owner = &owner;
    slot.identity = &owner;
    slot.call = std::move(call);
}

bool RewardReceivers::Call(const Slot& slot, const std::string& msg) {
    engine::Component* owner = slot.owner.Get();
    // Empty once the owner is destroyed, even if it has not signed out yet.
    if (!owner) return false;
    // A copy: the call may sign its owner out, which empties the slot under it.
    auto call = slot.call;
    call(*owner, msg);
    return true;
}

RewardReceivers::Slot& RewardReceivers::GrantSlot(RewardKind kind) {
    const int index = int(kind);
    // Kinds index the array directly, so Health (6) uses the last of seven slots, and 0 and 7 both
    // throw.
    if (index == 0 || !InRange(index, grants.size()))
        throw std::out_of_range("no reward kind " + std::to_string(index));
    return grants[size_t(index)];
}

RewardReceivers::Slot& RewardReceivers::FailSlot(MissionFailer who) {
    const int index = int(who);
    if (!InRange(index, failers.size())) throw std::out_of_range("no mission failer " + std::to_string(index));
    return failers[size_t(index)];
}

bool RewardReceivers::Leave(const engine::Component& owner) {
    bool held = false;
    auto clear = [&](Slot& slot) {
        // An owner replaced by a later Put no longer matches, so its sign-out leaves the newcomer
        // in place.
        if (slot.identity != &owner) return;
        slot = Slot{};
        held = true;
    };
    // No early stop, since one owner may hold several slots.
    for (Slot& slot : grants) clear(slot);
    for (Slot& slot : failers) clear(slot);
    return held;
}

bool RewardReceivers::Grant(RewardKind kind) const {
    const int index = int(kind);
    return index != 0 && InRange(index, grants.size()) && Call(grants[size_t(index)], {});
}

bool RewardReceivers::Fail(MissionFailer who, const std::string& msg) const {
    const int index = int(who);
    return InRange(index, failers.size()) && Call(failers[size_t(index)], msg);
}
