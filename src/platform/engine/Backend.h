#pragma once

// The one seam between the engine and the platform it runs on: where input comes from and where
// the picture goes. The frame calls these at the steps its documented order names (Engine.h).
// The headless backend lives here; every other backend (the window) lives in a target of its own.

namespace engine {

class Engine;
class Input;

class Backend {
   public:
    virtual ~Backend() = default;
    // Queues what the platform's devices did since the last frame into Input (the input step).
    virtual void PollInput(Input& input) = 0;
    // Draws the frame as the scene stands after LateUpdate (the render step).
    virtual void Draw(const Engine& engine) = 0;
    // Shows what Draw drew.
    virtual void Present() = 0;
    // Whether the platform asked the game to end, as closing a window does.
    virtual bool QuitRequested() const = 0;
};

// No devices and no picture: scripts queue input themselves, and nothing is drawn.
class HeadlessBackend final : public Backend {
   public:
    void PollInput(Input&) override {}
    void Draw(const Engine&) override {}
    void Present() override {}
    bool QuitRequested() const override { return false; }
};

}  // namespace engine
