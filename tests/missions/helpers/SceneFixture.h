#pragma once

// Small scenes written in the test, with the game's classes registered and the ad stand-ins in the
// boot scene, so components that ask for ads find them.

#include "game/GameTypes.h"
#include "platform/sdk/AdControls.h"
#include "tests/ads/AdBoot.h"
#include "tests/platform/engine/EngineFixture.h"

class SceneFixture : public enginetest::EngineFixture {
   protected:
    SceneFixture() {
        RegisterGameTypes(engine::TypeRegistry::Global());
        SetBootScene(adtest::BootScene());
    }
    // As the runner's `ads rewarded ready|none`, once booted.
    void RewardedReady(bool ready) {
        std::string why = ready ? adcontrols::RewardedReady() : adcontrols::RewardedNone();
        if (!why.empty()) throw std::logic_error(why);
    }

    // A node of the active scene or the survivors by path, active or not.
    engine::Node& At(const std::string& path) const {
        std::vector<engine::Node*> roots;
        for (const auto& n : eng->Roots()) roots.push_back(n.get());
        for (const auto& n : eng->Survivors()) roots.push_back(n.get());
        std::string why;
        engine::Node* node = engine::FindPath(roots, path, &why);
        if (!node) throw std::invalid_argument(path + ": " + why);
        return *node;
    }

    // The printed lines since the last call that start with prefix.
    std::vector<std::string> Take(const std::string& prefix) {
        std::vector<std::string> out;
        for (size_t i = seen; i < printed.size(); ++i)
            if (printed[i].rfind(prefix, 0) == 0) out.push_back(printed[i]);
        seen = printed.size();
        return out;
    }

   private:
    size_t seen = 0;
};
