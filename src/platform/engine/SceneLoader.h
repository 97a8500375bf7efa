#pragma once

#include <optional>
#include <string>

namespace engine {

class Engine;

// Loads scenes by name or build index, and names the active one.
class SceneLoader {
   public:
    explicit SceneLoader(Engine& engine) : engine(engine) {}
    // Takes effect after the current handler returns (at the end of the frame).
    void LoadScene(const std::string& name);
    void LoadScene(int buildIndex);
    const std::string& ActiveSceneName() const { return activeName; }
    int ActiveSceneIndex() const { return activeIndex; }
    int SceneCount() const;
    // Whether a load waits for the end of the frame.
    bool LoadRequested() const { return requested.has_value(); }

   private:
    friend class Engine;
    Engine& engine;
    std::string activeName;
    int activeIndex = -1;
    std::optional<int> requested;
};

}  // namespace engine
