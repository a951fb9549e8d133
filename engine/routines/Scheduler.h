#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"

namespace tamo::engine {

// What starting a tagged routine does while another routine with that tag is running.
enum class SingleRoutine {
  None,     // both run
  Refuse,   // the new one is dropped; the running one's handle is returned
  Replace,  // the running ones are stopped, then the new one starts
  Wait,     // the new one waits; its first step runs once the running ones have ended
};

struct RoutineOptions {
  Segment segment = Segment::Update;
  std::string tag;
  ObjectRef boundTo;  // the routine ends when this object is destroyed
  SingleRoutine single = SingleRoutine::None;
};

// Runs the timed routines of one runtime. The runtime calls BeginFrame once per frame
// and Tick for each segment at its place in the frame; nothing here blocks a thread.
class Scheduler {
 public:
  using ExceptionHandler = std::function<void(std::exception_ptr)>;

  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  void SetExceptionHandler(ExceptionHandler handler) { _onException = std::move(handler); }

  // Starts a routine: unless it has to wait its turn, its first step runs right now.
  RoutineHandle Start(Routine routine, RoutineOptions options = {});
  RoutineHandle Start(Routine routine, Segment segment) {
    RoutineOptions options;
    options.segment = segment;
    return Start(std::move(routine), std::move(options));
  }

  // Clocks of the frame that begins: scaled and unscaled seconds since start-up.
  void BeginFrame(std::uint64_t frame, double scaledTime, double unscaledTime);
  // Steps every routine of the segment whose wait is over, in the order they started.
  void Tick(Segment segment);

  std::uint64_t Frame() const { return _frame; }
  double SegmentTime(Segment segment) const;
  // Time between this segment's last two ticks.
  double DeltaTime(Segment segment) const { return _delta[Index(segment)]; }

  bool IsRunning(std::uint64_t id) const { return _entries.contains(id); }
  bool IsPaused(std::uint64_t id) const;
  void Stop(std::uint64_t id);
  void Pause(std::uint64_t id);
  void Resume(std::uint64_t id);

  int StopTag(std::string_view tag);
  int PauseTag(std::string_view tag);
  int ResumeTag(std::string_view tag);
  bool IsTagRunning(std::string_view tag) const { return CountTag(tag) > 0; }
  int CountTag(std::string_view tag) const;
  size_t Count(Segment segment) const;
  size_t Count() const { return _entries.size(); }

  // The routine being stepped right now, if any.
  RoutineHandle Current() const { return {const_cast<Scheduler*>(this), _current}; }

 private:
  friend struct Routine::Awaiter;
  friend struct detail::WaitAwaiter;

  struct Entry {
    std::uint64_t id = 0;
    Routine::Handle handle;
    Segment segment = Segment::Update;
    std::string tag;
    ObjectRef boundTo;
    bool bound = false;
    bool paused = false;
    bool queued = false;   // waiting its turn behind a running routine with its tag
    bool stopped = false;  // stopped while being stepped; freed when the step returns
    std::uint64_t child = 0;  // routine this one awaits, stopped along with it
  };

  static int Index(Segment segment) { return static_cast<int>(segment); }
  std::uint64_t Add(Routine routine, const RoutineOptions& options, bool queued);
  std::uint64_t StartChild(Routine routine, std::uint64_t parent);
  void Step(Entry& entry);  // one resume, with the end-of-routine bookkeeping
  bool WaitIsOver(const Entry& entry);
  void End(std::uint64_t id);
  void StartQueued(const std::string& tag);
  void Report(std::exception_ptr error);

  std::unordered_map<std::uint64_t, std::unique_ptr<Entry>> _entries;
  std::array<std::vector<std::uint64_t>, SegmentCount> _order;
  std::unordered_map<std::string, std::deque<std::uint64_t>> _queued;
  std::array<double, SegmentCount> _lastTick{};
  std::array<double, SegmentCount> _delta{};
  std::uint64_t _nextId = 1;
  std::uint64_t _current = 0;
  std::uint64_t _frame = 0;
  double _scaledTime = 0;
  double _unscaledTime = 0;
  ExceptionHandler _onException;
};

}  // namespace tamo::engine
