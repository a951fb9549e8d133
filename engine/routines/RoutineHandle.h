#pragma once

#include <cstdint>

#include "engine/routines/Routine.h"

namespace tamo::engine {

// Names one started routine. Ids are never reused, so a handle to a routine that has
// ended simply reads as not running. A default handle names nothing.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  RoutineHandle(Scheduler* scheduler, std::uint64_t id) : _scheduler(scheduler), _id(id) {}

  bool IsValid() const { return _id != 0; }
  bool IsRunning() const;  // started (or waiting its turn) and not yet ended
  bool IsPaused() const;
  void Stop() const;
  void Pause() const;
  void Resume() const;
  std::uint64_t Id() const { return _id; }

  // Awaiting a handle resumes once that routine has ended.
  detail::WaitAwaiter operator co_await() const;

  friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

 private:
  Scheduler* _scheduler = nullptr;
  std::uint64_t _id = 0;
};

}  // namespace tamo::engine
