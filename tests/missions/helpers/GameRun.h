#pragma once

// A run of the game on the real scene files, with saved progress in memory and every printed line
// collected.

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "missions/GamePlayController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Widgets.h"
#include "platform/sdk/AdControls.h"
#include "platform/store/PrefStore.h"
#include "tests/support/GameScenes.h"

class GameRun {
   public:
    static const engine::SceneLibrary& Library() { return testsupport::GameScenes(); }

    GameRun() : prefs(store::PrefStore::OpenInMemory()) {
        const engine::SceneLibrary& lib = Library();
        engine = std::make_unique<engine::Engine>(engine::EngineOptions{
            .scenes = &lib, .prefs = prefs.get(), .seed = 1, .output = [this](const std::string& line) {
                lines.push_back(line);
            }});
    }
    // As the runner's `ads rewarded ready|none`: the ad stand-in has a rewarded video ready, or none.
    void RewardedReady(bool ready) {
        std::string why = ready ? adcontrols::RewardedReady() : adcontrols::RewardedNone();
        if (!why.empty()) throw std::logic_error(why);
    }

    store::PrefStore& Prefs() { return *prefs; }
    engine::Engine& Engine() { return *engine; }
    void Boot(const std::string& scene) { engine->Boot(scene); }

    GamePlayController& Controller() {
        GamePlayController* c = GamePlayController::Instance.Get();
        if (!c) throw std::logic_error("no GamePlayController in the scene");
        return *c;
    }

    // A node of the active scene or the survivors, active or not.
    engine::Node& At(const std::string& path) const {
        std::vector<engine::Node*> roots;
        for (const auto& n : engine->Roots()) roots.push_back(n.get());
        for (const auto& n : engine->Survivors()) roots.push_back(n.get());
        std::string why;
        engine::Node* node = engine::FindPath(roots, path, &why);
        if (!node) throw std::invalid_argument(path + ": " + why);
        return *node;
    }
    bool Active(const std::string& path) const { return At(path).ActiveSelf(); }

    // Presses the button there as the runner's tap does: a finger at the centre of its rect in the
    // next frame, which runs. False, with nothing run, when a finger could not press it there
    // (inactive, not interactable, off screen or covered).
    bool Tap(const std::string& path) {
        engine::Node& node = At(path);
        if (!node.GetComponent<engine::Button>()) throw std::invalid_argument(path + ": no Button");
        engine::TapTarget target = engine->ui.TapTargetOf(*engine, node);
        if (!target) return false;
        engine->input.QueueClick(target.x, target.y);
        engine->Frame();
        return true;
    }
    // Runs frames until done() holds, at most limit of them; the number run, or -1 if it never held.
    template <class Done>
    int FramesUntil(Done done, int limit) {
        for (int n = 1; n <= limit; ++n) {
            engine->Frame();
            if (done()) return n;
        }
        return -1;
    }
    float TimeScale() const { return engine->clock.TimeScale(); }

    // Lines printed since a mark, optionally only those starting with a prefix.
    size_t Mark() const { return lines.size(); }
    std::vector<std::string> Since(size_t mark, const std::string& prefix = "") const {
        std::vector<std::string> out;
        for (size_t i = mark; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) out.push_back(lines[i]);
        return out;
    }
    size_t Count(const std::string& line) const { return size_t(std::count(lines.begin(), lines.end(), line)); }

    std::vector<std::string> lines;

   private:
    std::unique_ptr<store::PrefStore> prefs;
    std::unique_ptr<engine::Engine> engine;
};
