#pragma once

// TimedSequence: a coroutine owned by a component. It runs at once up to its first wait, inside
// the caller, and then resumes from the engine's frame loop when its wait is due.

#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

class Component;

class Sequence {
   public:
    struct promise_type {
        Component* owner = nullptr;
        std::exception_ptr error;
        double due = 0;
        bool realTime = false;

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle(h) {}
    Sequence(Sequence&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle) handle.destroy();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    ~Sequence() {
        if (handle) handle.destroy();
    }
    Handle Release() { return std::exchange(handle, {}); }

   private:
    Handle handle;
};

// Suspends the sequence for this many seconds of scaled time (held while the time scale is 0).
struct WaitScaled {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Suspends the sequence for this many seconds of unscaled (real) time.
struct WaitReal {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace engine
