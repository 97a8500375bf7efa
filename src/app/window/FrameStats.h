#pragma once

// What `play --stats` prints once a second: the engine-and-logic and the render times of the frames.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace window {

class FrameStats {
   public:
    using Clock = std::chrono::steady_clock;

    FrameStats(std::ostream& err, bool on) : err(err), on(on), since(Clock::now()) {}

    // One frame: all it took, and what the backend last spent drawing. A frame that drew nothing (an
    // ad covered the game) keeps the backend's figure from the last drawn frame, which is not its own.
    void Add(double frameSeconds, double lastRenderSeconds, bool drawn) {
        if (!on) return;
        const double renderSeconds = drawn ? std::clamp(lastRenderSeconds, 0.0, frameSeconds) : 0.0;
        engineMs.push_back((frameSeconds - renderSeconds) * 1000);
        if (renderSeconds > 0) renderMs.push_back(renderSeconds * 1000);
        if (std::chrono::duration<double>(Clock::now() - since).count() >= 1) Report();
    }

    // Prints the frames gathered so far and starts over.
    void Report() {
        if (!on || engineMs.empty()) return;
        err << "[stats] " << engineMs.size() << " frames: engine and logic " << Summary(engineMs) << "; render "
            << Summary(renderMs) << '\n';
        engineMs.clear();
        renderMs.clear();
        since = Clock::now();
    }

   private:
    static std::string Summary(std::vector<double>& ms) {
        if (ms.empty()) return "none";
        std::sort(ms.begin(), ms.end());
        char buf[96];
        std::snprintf(buf, sizeof buf, "median %.3f ms, max %.3f ms", ms[ms.size() / 2], ms.back());
        return buf;
    }
    std::ostream& err;
    bool on;
    Clock::time_point since;
    std::vector<double> engineMs, renderMs;
};

}  // namespace window
