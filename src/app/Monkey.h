#pragma once

// The monkey: a soak player that acts at random, only through a player's inputs, so that a long run
// over every scene shows what breaks. Before each frame it may press one of the buttons a finger
// could press now (Ui::TapTargetOf), click anywhere, press a key of the key table, set an axis, or
// begin, move or end a touch. Its generator is its own, seeded by the run's seed, so the game's own
// random stream is the same as in any other run of that seed, and a soak replays.
// It leaves alone the buttons that quit the game (a hook calling an operation named "Quit"), so a
// soak covers the game rather than its exit.
// Stuck: when the time scale has been 0 for 60 s of unscaled time (no full-screen ad showing) with
// no button on screen that a finger could press, it prints once
// "[monkey] stuck: time scale 0 for 60 s with nothing on screen to press".

#include <cstdint>
#include <vector>

#include "platform/engine/Layout.h"
#include "platform/engine/Random.h"

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace app {

class Monkey {
   public:
    static constexpr double kStuckSeconds = 60;

    explicit Monkey(uint64_t seed);
    // Looks at the screen and queues this frame's input, if any.
    void Step(engine::Engine& engine);
    // Lets go of every axis and touch.
    void Release(engine::Engine& engine);

   private:
    void Gather(engine::Engine& engine);
    void WatchForStuck(engine::Engine& engine);
    float Chance() { return rng.Range(0.0f, 1.0f); }

    engine::Random rng;
    std::vector<engine::UiItem> items;
    std::vector<engine::TapTarget> presses;  // where the buttons a finger could press now are
    bool touching = false;
    float touchX = 0, touchY = 0;
    double stuckSince = -1;
    bool reported = false;
};

}  // namespace app
