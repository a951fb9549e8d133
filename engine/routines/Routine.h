#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace tamo::engine {

class Scheduler;

// The frame segments a routine can run in. Waits measure the segment's own clock:
// scaled game time for Update and LateUpdate, unscaled time for the others.
enum class Segment { Update, LateUpdate, SlowUpdate, RealtimeUpdate, EditorUpdate };
inline constexpr int SegmentCount = 5;

// What a routine waits for between two steps.
struct RoutineWait {
  enum class Kind { None, NextFrame, Seconds, Until, Routine };
  Kind kind = Kind::None;
  std::uint64_t frame = 0;  // the frame the wait began in
  double until = 0;         // segment time to resume at (Seconds)
  std::function<bool()> predicate;
  std::uint64_t routine = 0;  // id of the routine waited for
};

// A timed routine: a coroutine that co_awaits NextFrame(), Seconds(s), Until(pred),
// While(pred), another Routine, or a running routine's handle. It does nothing until a
// Scheduler starts it; its first step runs at the moment it is started.
//
// A routine ends when its body returns (finished), when its handle or its tag is
// stopped, when the object it is bound to is destroyed, when its body throws (the
// exception goes to the runtime's exception policy), or when its scheduler goes away.
//
// Compiler caveat (GCC 12): when a suspended routine is ended early, the temporaries of
// the co_await expression it is suspended in are destroyed twice. Keep values with
// destructors (a lambda capturing a shared_ptr or a string by value, say) as locals of
// the routine and let the awaited expression refer to them:
//   auto done = [&state] { return state->ready; };   // not [state]
//   co_await Until(done);
class Routine {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    std::uint64_t id = 0;
    RoutineWait wait;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : _handle(handle) {}
  Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      _handle = std::exchange(other._handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(_handle); }
  Handle Release() { return std::exchange(_handle, {}); }

  // Awaiting a routine starts it in the awaiting routine's segment and resumes the
  // awaiting one when it has ended.
  struct Awaiter;
  Awaiter operator co_await() &&;

 private:
  void Reset() {
    if (_handle) _handle.destroy();
    _handle = {};
  }
  Handle _handle;
};

struct Routine::Awaiter {
  Routine routine;
  bool await_ready() const noexcept { return !routine.Valid(); }
  bool await_suspend(Handle awaiting);
  void await_resume() const noexcept {}
};

inline Routine::Awaiter Routine::operator co_await() && { return Awaiter{std::move(*this)}; }

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle);
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resume in the next frame of the segment.
detail::WaitAwaiter NextFrame();
// Resume once `seconds` of the segment's clock have passed (never in the same frame).
detail::WaitAwaiter Seconds(double seconds);
// Resume in the first frame after this one in which the predicate holds.
detail::WaitAwaiter Until(std::function<bool()> predicate);
// Resume in the first frame after this one in which the predicate no longer holds.
detail::WaitAwaiter While(std::function<bool()> predicate);

}  // namespace tamo::engine
