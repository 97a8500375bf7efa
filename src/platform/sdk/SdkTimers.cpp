/*
 * Keeps pending callbacks in one unsorted list: After appends, and RunDue splits off the due ones,
 * sorts them and calls them.
 */
#include "platform/sdk/SdkTimers.h"

#include <algorithm>

#include "platform/engine/GameClock.h"

namespace sdktimers {

void SdkTimers::After(double now, double seconds, std::function<void()> fn) {
    timers.push_back({now + seconds, nextOrder++, std::move(fn)});
}

void SdkTimers::RunDue(double now) {
    if (timers.empty()) return;
    auto isDue = [now](const Timer& t) { return t.due <= now + engine::kTimeEpsilon; };
    if (std::none_of(timers.begin(), timers.end(), isDue)) return;
    std::vector<Timer> due, later;
    for (auto& t : timers) (isDue(t) ? due : later).push_back(std::move(t));
    // Settled before any callback runs, so a callback may call After or Clear; Clear does not stop
    // those already in due.
    timers = std::move(later);
    std::sort(due.begin(), due.end(),
              [](const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (auto& t : due) t.fn();
}

}  // namespace sdktimers
