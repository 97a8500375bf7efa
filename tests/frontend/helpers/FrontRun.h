#pragma once

// Runs of the game on the real scene files, with saved progress in memory that outlives a run, so
// a test can start the game again as a player would. Taps press buttons as a finger does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"
#include "platform/sdk/AdControls.h"
#include "platform/store/PrefStore.h"
#include "tests/support/GameScenes.h"

class FrontRun {
   public:
    static const engine::SceneLibrary& Library() { return testsupport::GameScenes(); }

    FrontRun() : prefs(store::PrefStore::OpenInMemory()) {}

    // As the runner's `ads rewarded ready|none`, once started.
    void RewardedReady(bool ready) {
        std::string why = ready ? adcontrols::RewardedReady() : adcontrols::RewardedNone();
        if (!why.empty()) throw std::logic_error(why);
    }

    // A new run of the game on the same saved progress: the boot scene, then the named scene (the
    // consent scene at build index 0 when empty).
    void Start(const std::string& scene = "") {
        engine.reset();
        lines.clear();
        engine = std::make_unique<engine::Engine>(engine::EngineOptions{
            .scenes = &Library(), .prefs = prefs.get(), .seed = 1, .output = [this](const std::string& line) {
                lines.push_back(line);
            }});
        engine->Boot(scene);
    }
    void Load(const std::string& scene) {
        engine->scenes.LoadScene(scene);
        engine->CompletePendingLoad();
    }

    engine::Engine& Engine() { return *engine; }
    store::PrefStore& Prefs() { return *prefs; }
    std::string Scene() const { return engine->scenes.ActiveSceneName(); }

    void Frames(int n) { engine->Frames(n); }
    // As the runner's wait: the frames that make up that many seconds at 60 fps.
    void Wait(double seconds) { Frames(int(std::ceil(seconds * 60 - 1e-9))); }

    // Presses the button there; a press that does nothing fails the test.
    void Tap(const std::string& path) {
        auto* button = At(path).GetComponent<engine::Button>();
        std::string why = "no button";
        if (!button || !button->Press(&why)) ADD_FAILURE() << "tap " << path << " ignored: " << why;
        engine->CompletePendingLoad();
    }
    // Whether a press there would do anything.
    bool Pressable(const std::string& path) {
        auto* button = At(path).GetComponent<engine::Button>();
        return button && button->IsEnabled() && button->interactable && At(path).ActiveInHierarchy();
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
    template <class T>
    T& Get(const std::string& path) const {
        T* c = At(path).GetComponent<T>();
        if (!c) throw std::invalid_argument(path + " has no such component");
        return *c;
    }
    bool Active(const std::string& path) const { return At(path).ActiveSelf(); }
    std::string Text(const std::string& path) const { return Get<engine::Text>(path).text; }
    std::string MaterialTexture(const std::string& name) const {
        const engine::Material* m = engine->assets.GetMaterial(name);
        if (!m) throw std::invalid_argument("no material " + name);
        return m->texture ? m->texture->name : "none";
    }

    size_t Mark() const { return lines.size(); }
    std::vector<std::string> Since(size_t mark, const std::string& prefix = "") const {
        std::vector<std::string> out;
        for (size_t i = mark; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) out.push_back(lines[i]);
        return out;
    }
    size_t Count(const std::string& line) const { return size_t(std::count(lines.begin(), lines.end(), line)); }
    std::vector<std::string> Errors() const { return Since(0, "[error]"); }

    std::vector<std::string> lines;

   private:
    std::unique_ptr<store::PrefStore> prefs;
    std::unique_ptr<engine::Engine> engine;
};
