#pragma once
// Timed routines: C++ coroutines that run on a component.
//
//   engine::Routine Fade(float duration) {
//       for (float t = 0; t < duration; t += engine::Time::deltaTime()) { SetAlpha(t / duration); co_await
//       engine::WaitForFrame(); }
//   }
//   StartRoutine(Fade(0.4f));
//
// Starting a routine runs its first step at once, up to its first wait. Later steps run in the routine
// step of later frames (docs/engine.md). A routine ends when it returns, when it is stopped, when its
// component is destroyed, or when the component's object is deactivated. Write routines as member
// functions (or free functions) taking their inputs by value: a lambda's captures die with the lambda.
// WaitUntil below says how to wait on a condition that owns its captures.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/Coroutine.h"

namespace engine {

struct RoutineState;

class Routine {
  public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from a pool kept per thread (RoutineFrames.cpp): no allocation once warm.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_Handle(h) {}
    Routine(Routine&& o) noexcept : m_Handle(std::exchange(o.m_Handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_Handle) m_Handle.destroy();
            m_Handle = std::exchange(o.m_Handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (m_Handle) m_Handle.destroy();
    }
    Handle Release() { return std::exchange(m_Handle, {}); }
    bool Valid() const { return bool(m_Handle); }

  private:
    Handle m_Handle;
};

// Identifies a started routine; empty when the routine did not start.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool IsRunning() const;
};

enum class WaitKind { None, Frame, EndOfFrame, Seconds, Until };

// Awaitables.
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
struct WaitForFrame : WaitBase {
    void await_suspend(Routine::Handle h) const;
};
struct WaitForEndOfFrame : WaitBase {
    void await_suspend(Routine::Handle h) const;
};
struct WaitForSeconds : WaitBase {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
};
// Waits until a condition holds, checked in the routine step of each frame. The routine keeps its own copy
// of the condition while it waits and lets go of it when the wait ends.
//
// A condition that owns what it captures (a shared_ptr, a string) is named before the wait:
//     auto done = [op] { return op->IsDone(); };
//     co_await engine::WaitUntil(done);
// g++ 12 destroys a closure that is a temporary inside a co_await expression twice, so its captures are
// released once too often; such a temporary is refused here at compile time. A condition that owns nothing
// (it captures pointers, numbers, handles) may be written in place. F below is as deduced for a forwarding
// reference: X& for an lvalue, X for a temporary.
template <class F>
concept WaitCondition = std::is_invocable_r_v<bool, F&> &&
    (std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<F>);
template <class F>
concept OwningTemporary = !std::is_lvalue_reference_v<F> && !std::is_trivially_destructible_v<F>;

struct WaitUntil {
    std::function<bool()> condition;
    template <WaitCondition F> explicit WaitUntil(F&& c) : condition(std::forward<F>(c)) {}
    template <OwningTemporary F> WaitUntil(F&&) = delete; // name it first (see above)
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
// Waits until another routine has ended.
inline WaitUntil WaitForRoutine(RoutineHandle h) {
    return WaitUntil([h] { return !h.IsRunning(); });
}

} // namespace engine
