#pragma once

// The stand-in SDKs' own clock: calls due after a stretch of unscaled time, run by the SDK's step
// in the order they fall due (ties in the order they were asked for). What a due call starts waits
// for the next step.

#include <cstdint>
#include <functional>
#include <vector>

namespace sdktimers {

class SdkTimers {
   public:
    void After(double now, double seconds, std::function<void()> fn);
    void RunDue(double now);
    void Clear() { timers.clear(); }

   private:
    struct Timer {
        double due;
        uint64_t order;
        std::function<void()> fn;
    };
    std::vector<Timer> timers;
    uint64_t nextOrder = 0;
};

}  // namespace sdktimers
