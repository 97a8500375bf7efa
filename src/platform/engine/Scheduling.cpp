// Scheduling: delayed calls, timed sequences and work posted from other threads, all owned by
// their component and run at their fixed points of the frame.

#include <algorithm>

#include "platform/engine/Engine.h"

namespace engine {

void Component::ScheduleCall(std::string_view label, std::function<void(Component&)> fn, double seconds) {
    GetEngine().Schedule(*this, label, std::move(fn), seconds);
}

void Component::StartSequence(std::string_view name, Sequence sequence) {
    GetEngine().StartSequence(*this, name, std::move(sequence));
}

void Component::StopAllSequences() { GetEngine().StopSequences(*this); }

void WaitScaled::await_suspend(Sequence::Handle h) const {
    // The owner is already set here: StartSequence assigns it before the first resume, so a wait
    // can reach the engine's clock.
    auto& p = h.promise();
    p.realTime = false;
    p.due = p.owner->GetEngine().clock.Time() + seconds;
}

void WaitReal::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.realTime = true;
    p.due = p.owner->GetEngine().clock.UnscaledTime() + seconds;
}

void Engine::Post(std::string type, std::string op, std::function<void()> fn) {
    std::lock_guard lock(postedMutex);
    posted.push_back({std::move(type), std::move(op), std::move(fn)});
}

void Engine::Schedule(Component& owner, std::string_view label, std::function<void(Component&)> fn, double seconds) {
    delayed.push_back({clock.Time() + seconds, scheduleOrder++, &owner, &owner, label, std::move(fn)});
}

void Engine::RunDelayedCalls() {
    if (delayed.empty()) return;
    double now = clock.Time();
    // Due calls are moved out before any of them runs, because a call may schedule more and grow
    // delayed; those wait for the next pass. The rest are packed in place: with due times 1, 5, 2
    // at time 3, the 5 moves to slot 0 and keep ends at 1.
    dueCalls.clear();
    size_t keep = 0;
    for (size_t i = 0; i < delayed.size(); ++i) {
        if (delayed[i].due <= now + kTimeEpsilon)
            dueCalls.push_back(std::move(delayed[i]));
        else if (keep != i)
            delayed[keep++] = std::move(delayed[i]);
        else
            ++keep;
    }
    delayed.resize(keep);
    // std::sort is not stable, so calls with equal due times need their scheduling number to run
    // in the order they were made.
    std::sort(dueCalls.begin(), dueCalls.end(), [](const DelayedCall& a, const DelayedCall& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& call : dueCalls)
        if (Component* c = call.ownerRef.Get()) Guard(*c, call.label, [&] { call.fn(*c); });
    dueCalls.clear();
}

void Engine::StartSequence(Component& owner, std::string_view name, Sequence seq) {
    // Release gives up the Sequence's ownership, so from here on the engine has to destroy the
    // handle.
    Sequence::Handle h = seq.Release();
    if (!h) return;
    h.promise().owner = &owner;
    sequences.push_back({h, &owner, &owner, std::string(name)});
    ResumeSequence(sequences.size() - 1);
}

void Engine::ResumeSequence(size_t index) {
    Sequence::Handle h = sequences[index].handle;
    sequences[index].running = true;
    h.resume();
    // The sequence may have started others while it ran, and their push_back can move the entries,
    // so the reference is taken only now.
    RunningSequence& s = sequences[index];
    s.running = false;
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            ReportFault(s.owner->TypeName(), s.label, e.what());
        } catch (...) {
            ReportFault(s.owner->TypeName(), s.label, "unknown exception");
        }
    }
    if (h.done() || h.promise().error || s.cancelled) {
        h.destroy();
        s.handle = {};
    }
}

void Engine::StopSequences(Component& owner) {
    for (auto& s : sequences) {
        if (s.owner != &owner || !s.handle) continue;
        if (s.running) {
            s.cancelled = true;  // destroyed once it hands control back
            continue;
        }
        s.handle.destroy();
        // The emptied slot stays in the vector, since ResumeSequence or RunSequences may be
        // working with an index into it; RunSequences erases it after its loop.
        s.handle = {};
    }
}

void Engine::RunSequences() {
    // Sequences started during the loop have already run up to their first wait, so they are left
    // for the next pass.
    size_t n = sequences.size();
    for (size_t i = 0; i < n; ++i) {
        RunningSequence& s = sequences[i];
        if (!s.handle || s.cancelled) continue;
        if (!s.ownerRef) {
            s.handle.destroy();
            s.handle = {};
            continue;
        }
        const auto& p = s.handle.promise();
        double now = p.realTime ? clock.UnscaledTime() : clock.Time();
        if (now + kTimeEpsilon >= p.due) ResumeSequence(i);
    }
    std::erase_if(sequences, [](const RunningSequence& s) { return !s.handle; });
}

void Engine::RunPosted() {
    std::vector<PostedEvent> work;
    {
        std::lock_guard lock(postedMutex);
        if (posted.empty()) return;
        // Taking the whole batch and then releasing the lock lets a posted function call Post
        // itself; what it adds runs on the next pass.
        work.swap(posted);
    }
    for (auto& e : work) Guard(e.type, e.op, e.fn);
}

}  // namespace engine
