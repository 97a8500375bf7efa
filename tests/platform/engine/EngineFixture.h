#pragma once

// Scenes from JSON text, an engine over them, and what it printed. Test components report what
// happens to them with Log(), so a test reads the order of events from Logs().

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/store/PrefStore.h"

namespace enginetest {

// Logs every lifecycle hook as "ID.Hook"; ID is its configured "id", else its node's name (a
// component added at run time awakes before anything can set its id).
class TraceProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<TraceProbe>& c) {
        c.Configured("id", &TraceProbe::id).Configured("logUpdates", &TraceProbe::logUpdates);
    }
    std::string id;
    bool logUpdates = false;
    int updates = 0;

   protected:
    void Awake() override { Trace("Awake"); }
    void OnEnable() override { Trace("OnEnable"); }
    void Start() override { Trace("Start"); }
    void Update() override {
        ++updates;
        if (logUpdates) Trace("Update");
    }
    void OnDisable() override { Trace("OnDisable"); }
    void OnDestroy() override { Trace("OnDestroy"); }
    void Trace(const char* hook) const { Log((id.empty() ? GetNode().Name() : id) + "." + hook); }
};

class EngineFixture : public ::testing::Test {
   protected:
    EngineFixture() { engine::TypeRegistry::Global().Register<TraceProbe>("EngineFixtureTraceProbe"); }

    // Scenes join the build list in the order they are added.
    void AddScene(const std::string& name, const std::string& text) { library.Add(Parse(name, text)); }
    void SetBootScene(const std::string& text) { library.SetBoot(Parse("Boot", text)); }

    engine::Engine& Boot(const std::string& firstScene = "") {
        eng = std::make_unique<engine::Engine>(
            engine::EngineOptions{.scenes = &library,
                                  .prefs = prefs.get(),
                                  .output = [this](const std::string& line) { printed.push_back(line); },
                                  .backend = backend});
        eng->Boot(firstScene);
        return *eng;
    }

    // The "[log] " lines printed since the last TakeLogs, without the prefix.
    std::vector<std::string> TakeLogs() {
        std::vector<std::string> logs;
        for (size_t i = taken; i < printed.size(); ++i)
            if (printed[i].rfind("[log] ", 0) == 0) logs.push_back(printed[i].substr(6));
        taken = printed.size();
        return logs;
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const auto& line : printed)
            if (line.rfind("[error] ", 0) == 0) errors.push_back(line);
        return errors;
    }
    engine::Node& NodeAt(const std::string& name) const {
        engine::Node* n = eng->Find(name);
        if (!n) throw std::runtime_error("no active node " + name);
        return *n;
    }

    std::vector<std::string> printed;
    engine::SceneLibrary library;
    std::unique_ptr<store::PrefStore> prefs = store::PrefStore::OpenInMemory();
    std::unique_ptr<engine::Engine> eng;
    engine::Backend* backend = nullptr;  // headless unless a test sets one before Boot

   private:
    static std::unique_ptr<engine::SceneDesc> Parse(const std::string& name, const std::string& text) {
        std::vector<engine::LoadError> errors;
        auto desc = engine::ParseSceneJson(text, name + ".json", name, engine::TypeRegistry::Global(), errors);
        std::string all;
        for (const auto& e : errors) all += e.ToString() + "\n";
        if (!desc || !errors.empty()) throw std::runtime_error("scene " + name + " does not parse:\n" + all);
        return desc;
    }
    size_t taken = 0;
};

}  // namespace enginetest
