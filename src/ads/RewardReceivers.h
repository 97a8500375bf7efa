#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/engine/Component.h"

// The reward kinds of RewardedHandler::Rwd_Value.
enum class RewardKind : int { Coins = 1, ExtraTime = 2, Fuel = 3, NextLevel = 4, DoubleReward = 5, Health = 6 };

// Who fails the mission when its offer is declined: the shooting controller in "Mission", the tank
// mission controller in every other scene.
enum class MissionFailer : int { Shooting, Tank };

// The mission components that take what the rewarded panel hands out. Each signs in when it wakes
// and out when it goes, so the panel knows none of them and a kind whose receiver is not there
// grants nothing. One holder per kind (the most recently woken), as with a published Instance.
class RewardReceivers {
   public:
    template <class T>
    void Receive(RewardKind kind, T& owner, void (T::*grant)()) {
        Put(GrantSlot(kind), owner,
            [grant](engine::Component& c, const std::string&) { (static_cast<T&>(c).*grant)(); });
    }
    template <class T>
    void FailsMission(MissionFailer who, T& owner, void (T::*fail)()) {
        Put(FailSlot(who), owner, [fail](engine::Component& c, const std::string&) { (static_cast<T&>(c).*fail)(); });
    }
    template <class T>
    void FailsMission(MissionFailer who, T& owner, void (T::*fail)(std::string)) {
        Put(FailSlot(who), owner,
            [fail](engine::Component& c, const std::string& msg) { (static_cast<T&>(c).*fail)(msg); });
    }
    // Signs owner out of everything it holds; true if it held anything. Called from OnDestroy, when
    // references to owner already read empty, so it goes by identity.
    bool Leave(const engine::Component& owner);

    // Hands kind to its receiver; false when none is there.
    bool Grant(RewardKind kind) const;
    // Fails the mission through who, which ignores msg if it takes none; false when none is there.
    bool Fail(MissionFailer who, const std::string& msg) const;

   private:
    struct Slot {
        engine::Ref<engine::Component> owner;
        const engine::Component* identity = nullptr;  // compared only, never followed
        std::function<void(engine::Component&, const std::string&)> call;
    };
    static void Put(Slot& slot, engine::Component& owner,
                    std::function<void(engine::Component&, const std::string&)> call);
    static bool Call(const Slot& slot, const std::string& msg);
    Slot& GrantSlot(RewardKind kind);
    Slot& FailSlot(MissionFailer who);

    std::array<Slot, 7> grants;  // by kind; 0 is no kind
    std::array<Slot, 2> failers;
};
