#pragma once
// Timed sequences as C++20 coroutines.
//
//   Routine Blink(Renderer* r) {
//     for (;;) { r->visible = !r->visible; co_await WaitForSeconds(0.5f); }
//   }
//   StartCoroutine(Blink(renderer));
//
// A routine runs on the main thread: at once up to its first wait, then in the frame loop's
// sequence phase (after Update) of the first frame in which its wait is over. Every wait lasts
// at least until the next frame.
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/Coro.h"

namespace cape {

using RoutineId = std::uint64_t;

enum class WaitKind { None, Frame, ScaledSeconds, RealSeconds, Until };

struct RoutineWait {
  WaitKind kind = WaitKind::None;
  double until = 0;              // time (scaled or real) at which the wait is over
  std::uint64_t minFrame = 0;    // first frame count in which the routine may resume
  std::function<bool()> condition;
};

class Routine {
public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { reset(); h_ = std::exchange(o.h_, {}); }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

private:
  void reset() { if (h_) { h_.destroy(); h_ = {}; } }
  Handle h_;
};

namespace detail {
// Fills in the wait of the suspending routine; the scheduler decides when it is over.
void BeginWait(RoutineWait& wait, WaitKind kind, double seconds, std::function<bool()> condition);

struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { BeginWait(h.promise().wait, kind, seconds, std::move(condition)); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Seconds of game time, scaled by the time scale: stands still at time scale 0.
inline detail::WaitAwaiter WaitForSeconds(float seconds) { return {WaitKind::ScaledSeconds, seconds, {}}; }
// Seconds of real time, whatever the time scale.
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) { return {WaitKind::RealSeconds, seconds, {}}; }
// Until the next frame's sequence phase.
inline detail::WaitAwaiter NextFrame() { return {WaitKind::Frame, 0, {}}; }
// Until `condition` is true; tested once per frame in the sequence phase, from the next frame on.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) { return {WaitKind::Until, 0, std::move(condition)}; }
inline detail::WaitAwaiter WaitWhile(std::function<bool()> condition) {
  return {WaitKind::Until, 0, [c = std::move(condition)] { return !c(); }};
}

}  // namespace cape
