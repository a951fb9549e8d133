/*
 * Owns started coroutines, keyed by id, and resumes them from Tick once the wait stored in their
 * promise is over. Start and StartChild register a routine through Add and, unless it is queued,
 * run its first step through Step. A routine that finishes, fails or is stopped goes through End,
 * which frees it, stops the routine it awaits and lets queued ones with its tag begin. The
 * awaiters write the waits that WaitIsOver reads. BeginFrame must run before a frame's ticks,
 * because waits are measured against the frame number and clocks it sets.
 */
#include "engine/routines/Scheduler.h"

#include <algorithm>
#include <cstdio>

namespace tamo::engine {

Scheduler::Scheduler()
    : _onException([](std::exception_ptr error) {
        // An exception_ptr gives access to its message only by being rethrown and caught.
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "routine failed: %s\n", e.what());
        } catch (...) {
          std::fprintf(stderr, "routine failed\n");
        }
      }) {}

// Destroys the coroutines directly, since End would erase from the map being walked and could
// start queued routines.
Scheduler::~Scheduler() {
  for (auto& [id, entry] : _entries) entry->handle.destroy();
}

void Scheduler::BeginFrame(std::uint64_t frame, double scaledTime, double unscaledTime) {
  _frame = frame;
  _scaledTime = scaledTime;
  _unscaledTime = unscaledTime;
}

// Seconds waits and DeltaTime follow this choice, so they run on scaled time in Update and
// LateUpdate only.
double Scheduler::SegmentTime(Segment segment) const {
  return segment == Segment::Update || segment == Segment::LateUpdate ? _scaledTime : _unscaledTime;
}

RoutineHandle Scheduler::Start(Routine routine, RoutineOptions options) {
  if (!routine.Valid()) return {};
  bool queued = false;
  // Queued routines do not count as running, and an empty tag never restricts anything.
  if (!options.tag.empty() && options.single != SingleRoutine::None && IsTagRunning(options.tag)) {
    switch (options.single) {
      case SingleRoutine::Refuse: {
        // Prefers the earliest started match in the requested segment, then takes one from any
        // segment. Ids of ended routines can linger in _order until the next tick, hence the
        // lookup.
        for (std::uint64_t id : _order[Index(options.segment)]) {
          auto it = _entries.find(id);
          if (it != _entries.end() && it->second->tag == options.tag && !it->second->queued) return {this, id};
        }
        for (auto& [id, entry] : _entries)
          if (entry->tag == options.tag && !entry->queued) return {this, id};
        return {};
      }
      case SingleRoutine::Replace: StopTag(options.tag); break;
      case SingleRoutine::Wait: queued = true; break;
      case SingleRoutine::None: break;
    }
  }
  std::uint64_t id = Add(std::move(routine), options, queued);
  if (queued) {
    _queued[options.tag].push_back(id);
  } else {
    // The first step may already end the routine and free its entry, so only the id is used
    // afterwards.
    Step(*_entries.at(id));
  }
  return {this, id};
}

std::uint64_t Scheduler::Add(Routine routine, const RoutineOptions& options, bool queued) {
  auto entry = std::make_unique<Entry>();
  entry->id = _nextId++;
  // From here the scheduler owns the coroutine and has to destroy it.
  entry->handle = routine.Release();
  entry->handle.promise().scheduler = this;
  entry->handle.promise().id = entry->id;
  entry->segment = options.segment;
  entry->tag = options.tag;
  entry->boundTo = options.boundTo;
  // Lets Tick tell a routine whose object has gone from one that was never bound.
  entry->bound = !options.boundTo.Id().IsNull();
  entry->queued = queued;
  std::uint64_t id = entry->id;
  _order[Index(options.segment)].push_back(id);
  _entries.emplace(id, std::move(entry));
  return id;
}

std::uint64_t Scheduler::StartChild(Routine routine, std::uint64_t parent) {
  const Entry& owner = *_entries.at(parent);
  RoutineOptions options{owner.segment, {}, owner.boundTo, SingleRoutine::None};
  std::uint64_t id = Add(std::move(routine), options, false);
  // Add derives bound from the reference; a child takes its parent's flag instead, so both end
  // under the same condition.
  _entries.at(id)->bound = owner.bound;
  Step(*_entries.at(id));
  return id;
}

void Scheduler::Step(Entry& entry) {
  std::uint64_t id = entry.id;
  // Steps nest when a routine starts another. If 5 starts 8, _current goes 0, 5, 8, 5, 0.
  std::uint64_t previous = std::exchange(_current, id);
  entry.handle.resume();
  // Must be restored before End, which would otherwise take the routine for one still inside its
  // step and only mark it stopped.
  _current = previous;
  auto& promise = entry.handle.promise();
  if (promise.error) {
    // Taken out first because End destroys the promise that holds it.
    std::exception_ptr error = std::exchange(promise.error, nullptr);
    End(id);
    Report(error);
  } else if (entry.handle.done() || entry.stopped) {
    End(id);
  }
}

bool Scheduler::WaitIsOver(const Entry& entry) {
  const RoutineWait& wait = entry.handle.promise().wait;
  // A routine that awaits another goes on as soon as that one has ended.
  if (wait.kind == RoutineWait::Kind::Routine) return !IsRunning(wait.routine);
  // Apart from waits on a routine, no wait ends in the frame it began: one set in frame 7 is first
  // checked in frame 8, even Seconds(0).
  if (_frame <= wait.frame) return false;
  switch (wait.kind) {
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::NextFrame: return true;
    case RoutineWait::Kind::Seconds:  // clocks add up steps, so allow for rounding
      return SegmentTime(entry.segment) >= wait.until - 1e-9;
    case RoutineWait::Kind::Until: return wait.predicate();
    case RoutineWait::Kind::Routine: return !IsRunning(wait.routine);
  }
  return true;
}

void Scheduler::Tick(Segment segment) {
  int index = Index(segment);
  double now = SegmentTime(segment);
  _delta[index] = now - _lastTick[index];
  _lastTick[index] = now;

  // Routines started during this tick wait for the next one.
  std::vector<std::uint64_t> order = _order[index];
  for (std::uint64_t id : order) {
    auto it = _entries.find(id);
    if (it == _entries.end()) continue;
    Entry& entry = *it->second;
    // A pause does not stop the clocks: a Seconds wait that runs out meanwhile is over at the
    // first tick after Resume.
    if (entry.queued || entry.paused) continue;
    if (entry.bound && !entry.boundTo) {
      End(id);
      continue;
    }
    bool ready = false;
    // The predicate of an Until wait runs here, outside the coroutine, so its exception never
    // reaches the promise. It ends this routine alone and the rest of the segment goes on.
    try {
      ready = WaitIsOver(entry);
    } catch (...) {
      End(id);
      Report(std::current_exception());
      continue;
    }
    if (ready) Step(entry);
  }
  std::erase_if(_order[index], [this](std::uint64_t id) { return !_entries.contains(id); });
}

void Scheduler::End(std::uint64_t id) {
  auto it = _entries.find(id);
  if (it == _entries.end()) return;
  Entry& entry = *it->second;
  if (_current == id) {  // stopped from inside its own step: freed when the step returns
    entry.stopped = true;
    return;
  }
  // Copied now, because the promise and the entry are gone before these values are used.
  std::uint64_t child = entry.handle.promise().wait.kind == RoutineWait::Kind::Routine ? entry.handle.promise().wait.routine : 0;
  std::string tag = entry.tag;
  bool wasQueued = entry.queued;
  entry.handle.destroy();
  _entries.erase(it);
  if (wasQueued) {
    auto q = _queued.find(tag);
    if (q != _queued.end()) std::erase(q->second, id);
  }
  // Covers a routine awaited through its handle too. An id left from an await that is already over
  // finds no entry, as ids are not reused.
  if (child) Stop(child);
  // A queued routine never held the tag, so ending it frees no turn.
  if (!tag.empty() && !wasQueued) StartQueued(tag);
}

void Scheduler::StartQueued(const std::string& tag) {
  auto q = _queued.find(tag);
  if (q == _queued.end()) return;
  while (!q->second.empty() && CountTag(tag) == 0) {
    std::uint64_t id = q->second.front();
    // Removed and marked as running before the step, so that a nested StartQueued cannot pick it
    // again and CountTag sees it.
    q->second.pop_front();
    auto it = _entries.find(id);
    if (it == _entries.end()) continue;
    it->second->queued = false;
    Step(*it->second);
    // If the routine ended in that step, a nested call may have erased this queue and left the
    // iterator dangling.
    q = _queued.find(tag);
    if (q == _queued.end()) return;
  }
  if (q->second.empty()) _queued.erase(q);
}

void Scheduler::Report(std::exception_ptr error) {
  if (_onException) _onException(error);
}

bool Scheduler::IsPaused(std::uint64_t id) const {
  auto it = _entries.find(id);
  return it != _entries.end() && it->second->paused;
}

void Scheduler::Stop(std::uint64_t id) { End(id); }

void Scheduler::Pause(std::uint64_t id) {
  if (auto it = _entries.find(id); it != _entries.end()) it->second->paused = true;
}

void Scheduler::Resume(std::uint64_t id) {
  if (auto it = _entries.find(id); it != _entries.end()) it->second->paused = false;
}

int Scheduler::StopTag(std::string_view tag) {
  // Ids are collected first because End changes the map; sorted, they give the order of starting.
  std::vector<std::uint64_t> ids;
  for (auto& [id, entry] : _entries)
    if (entry->tag == tag) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  // Queued ones first, so stopping the running ones does not start them.
  for (std::uint64_t id : ids)
    if (_entries.contains(id) && _entries.at(id)->queued) End(id);
  for (std::uint64_t id : ids) End(id);
  return static_cast<int>(ids.size());
}

int Scheduler::PauseTag(std::string_view tag) {
  int n = 0;
  // Also counts routines that were already paused or are still queued.
  for (auto& [id, entry] : _entries)
    if (entry->tag == tag) entry->paused = true, ++n;
  return n;
}

int Scheduler::ResumeTag(std::string_view tag) {
  int n = 0;
  for (auto& [id, entry] : _entries)
    if (entry->tag == tag) entry->paused = false, ++n;
  return n;
}

int Scheduler::CountTag(std::string_view tag) const {
  int n = 0;
  // StartQueued relies on queued routines being left out, or the queue would block itself.
  for (auto& [id, entry] : _entries) n += entry->tag == tag && !entry->queued ? 1 : 0;
  return n;
}

size_t Scheduler::Count(Segment segment) const {
  size_t n = 0;
  for (auto& [id, entry] : _entries) n += entry->segment == segment ? 1 : 0;
  return n;
}

// --- awaitables ---------------------------------------------------------------------

bool Routine::Awaiter::await_suspend(Handle awaiting) {
  Scheduler* scheduler = awaiting.promise().scheduler;
  std::uint64_t child = scheduler->StartChild(std::move(routine), awaiting.promise().id);
  // Returning false resumes the awaiting routine at once, so a child that ends in its first step
  // costs no frame.
  if (!scheduler->IsRunning(child)) return false;  // finished in its first step
  awaiting.promise().wait = RoutineWait{RoutineWait::Kind::Routine, scheduler->Frame(), 0, {}, child};
  return true;
}

void detail::WaitAwaiter::await_suspend(Routine::Handle handle) {
  auto& promise = handle.promise();
  Scheduler* scheduler = promise.scheduler;
  wait.frame = scheduler->Frame();
  // Seconds leaves a duration in until; here it becomes a deadline on the segment's clock. 0.5
  // awaited at time 2.0 gives 2.5.
  if (wait.kind == RoutineWait::Kind::Seconds) {
    Segment segment = scheduler->_entries.at(promise.id)->segment;
    wait.until += scheduler->SegmentTime(segment);
  }
  promise.wait = std::move(wait);
}

detail::WaitAwaiter NextFrame() {
  RoutineWait wait;
  wait.kind = RoutineWait::Kind::NextFrame;
  return {std::move(wait)}; }

detail::WaitAwaiter Seconds(double seconds) {
  RoutineWait wait;
  wait.kind = RoutineWait::Kind::Seconds;
  wait.until = seconds;
  return {std::move(wait)};
}

detail::WaitAwaiter Until(std::function<bool()> predicate) {
  RoutineWait wait;
  wait.kind = RoutineWait::Kind::Until;
  wait.predicate = std::move(predicate);
  return {std::move(wait)};
}

detail::WaitAwaiter While(std::function<bool()> predicate) {
  return Until([p = std::move(predicate)] { return !p(); });
}

// --- handles -------------------------------------------------------------------------

bool RoutineHandle::IsRunning() const { return _scheduler && _scheduler->IsRunning(_id); }
bool RoutineHandle::IsPaused() const { return _scheduler && _scheduler->IsPaused(_id); }
void RoutineHandle::Stop() const {
  if (_scheduler) _scheduler->Stop(_id);
}
void RoutineHandle::Pause() const {
  if (_scheduler) _scheduler->Pause(_id);
}
void RoutineHandle::Resume() const {
  if (_scheduler) _scheduler->Resume(_id);
}

detail::WaitAwaiter RoutineHandle::operator co_await() const {
  RoutineWait wait;
  wait.kind = RoutineWait::Kind::Routine;
  // A default handle gives id 0, which no entry has, so that wait counts as over when it is
  // checked.
  wait.routine = _id;
  return {std::move(wait)};
}

}  // namespace tamo::engine
