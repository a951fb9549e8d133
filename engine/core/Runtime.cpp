/*
 * Drives one runtime through its life: the constructor builds the subsystems, each step carries
 * them through a fixed order of phases, and the destructor takes them down. Within a step, pending
 * starts come before the update pass, ECS systems run between the two update passes, and queued
 * destruction comes near the end, just ahead of the scene and asset advance. A scope makes the
 * runtime current on its thread meanwhile, so code called from it can find its device. Exceptions
 * escaping guarded calls become log entries and the frame goes on.
 */
#include "engine/core/Runtime.h"

#include <boost/core/demangle.hpp>
#include <boost/stacktrace.hpp>
#include <cassert>
#include <algorithm>
#include <sstream>
#include <typeinfo>

#include "engine/content/AssetLoader.h"
#include "engine/content/ContentLoader.h"
#include "engine/ecs/World.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneManager.h"

namespace tamo::engine {

namespace {
// The one piece of thread state the engine keeps: which runtime is stepping on this
// thread. Runtimes themselves share nothing.
thread_local Runtime* t_current = nullptr;
}  // namespace

Runtime& Runtime::current() {
  assert(t_current && "no runtime is stepping on this thread");
  return *t_current;
}

Runtime* Runtime::CurrentOrNull() { return t_current; }

// Scopes nest: the saved pointer lets one runtime step inside another's step and then hands the
// thread back. They must close in reverse order, on the thread that opened them.
Runtime::Scope::Scope(Runtime& runtime) : _previous(t_current) { t_current = &runtime; }
Runtime::Scope::~Scope() { t_current = _previous; }

Runtime::Runtime(RuntimeConfig config) : _config(std::move(config)), _random(_config.seed) {
  Scope scope(*this);
  _scheduler.SetExceptionHandler([this](std::exception_ptr error) { ReportException(error); });
  _platform = std::make_unique<Platform>(_log);
  _platform->SetCommandLine(_config.commandLine);
  _platform->SetProfile(_config.profile);
  _prefs = std::make_unique<PreferencesStore>(_config.preferencesFile, _log);
  _world = std::make_unique<World>();
  // The scene manager and the loaders receive a half-built runtime, so their constructors can
  // reach only the members made before them.
  _scenes = std::make_unique<SceneManager>(*this);
  _content = std::make_unique<ContentLoader>(*this);
  _assets = std::make_unique<AssetLoader>(*this);
  _scenes->SetSource(_content.get());
  _nextSlowTick = 0;
}

Runtime::~Runtime() {
  Scope scope(*this);
  // Objects go first, with their disable and destroy hooks, while every service they
  // may reach in those hooks still exists.
  _scenes->UnloadAll();
  while (!_sceneObjects.empty()) DestroyNow(*_sceneObjects.back());
  // Cleared while the scope is open and the other members exist. Left to member destruction,
  // services would outlive the platform, scenes and loaders, which are declared after them.
  _services.Clear();
}

void Runtime::StepFrames(int frames, double step) {
  for (int i = 0; i < frames; ++i) Step(step);
}

// The frame order every subsystem relies on; see the runtime section of the design notes.
void Runtime::Step(double unscaledStep) {
  Scope scope(*this);
  // The clock moves first, so everything below sees this frame's times.
  _clock.Advance(unscaledStep);
  _scheduler.BeginFrame(_clock.FrameCount(), _clock.Time(), _clock.UnscaledTime());

  RunHooks(FramePhase::PlatformEvents);
  Guard([&] { _platform->DeliverNotices(); });
  RunHooks(FramePhase::NetworkReceive);
  RunStarts();
  RunHooks(FramePhase::Physics);

  // A behaviour started just above can get its first Update in this same frame.
  RunUpdates(false);
  _scheduler.Tick(Segment::Update);
  Guard([&] { _world->Systems().Update(_clock.DeltaTime()); });
  RunHooks(FramePhase::Systems);

  RunUpdates(true);
  _scheduler.Tick(Segment::LateUpdate);

  TickSlowSegment();
  _scheduler.Tick(Segment::RealtimeUpdate);
  if (_config.editor) _scheduler.Tick(Segment::EditorUpdate);

  RunHooks(FramePhase::NetworkSend);
  EndOfFrame();
  RunHooks(FramePhase::EndOfFrame);
  RunHooks(FramePhase::Render);
}

void Runtime::TickSlowSegment() {
  double now = _clock.UnscaledTime();
  // The tolerance keeps rounding from delaying a tick by a frame. With an interval of 0.5 and
  // frames of 0.25, a tick at 1.0 skips 1.25 and comes again at 1.5.
  if (now + 1e-9 < _nextSlowTick) return;
  _scheduler.Tick(Segment::SlowUpdate);
  // Counted from this tick, so a long frame gives one late tick and no burst to catch up.
  _nextSlowTick = now + _config.slowSegmentInterval;
}

void Runtime::EndOfFrame() {
  // Destroy hooks may destroy further objects; those go in the same end of frame.
  for (int round = 0; round < 64; ++round) {
    double now = _clock.Time();
    std::vector<ObjectRef> due;
    // Due entries leave the queue before any is destroyed, because destroy hooks may push into the
    // same vector.
    std::erase_if(_pendingDestroy, [&](const PendingDestroy& p) {
      if (p.due > now + 1e-9) return false;
      due.push_back(p.object);
      return true;
    });
    // The cap of 64 rounds keeps hooks that go on destroying new objects from hanging the frame;
    // whatever is left waits for the next one.
    if (due.empty()) break;
    for (ObjectRef& ref : due) {
      Object* object = ref.Get();
      // An object queued twice, or freed along with its parent, is already gone here.
      if (!object) continue;
      if (auto* sceneObject = dynamic_cast<SceneObject*>(object))
        DestroyNow(*sceneObject);
      else if (auto* component = dynamic_cast<Component*>(object))
        DestroyComponentNow(*component);
    }
  }
  _scenes->Advance();
  _assets->Advance();
}

RoutineHandle Runtime::StartRoutine(Routine routine, Segment segment, Object* owner) {
  RoutineOptions options;
  options.segment = segment;
  options.boundTo = ObjectRef(owner);
  Scope scope(*this);
  return _scheduler.Start(std::move(routine), std::move(options));
}

void Runtime::ReportException(std::exception_ptr error) {
  std::string text = "unknown exception";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Anything not derived from std::exception keeps the default text.
    text = boost::core::demangle(typeid(e).name()) + ": " + e.what();
  } catch (...) {
  }
  std::ostringstream stack;
  stack << boost::stacktrace::stacktrace(1, 32);
  _log.Write(LogType::Exception, std::move(text), {}, stack.str());
}

int Runtime::AddFrameHook(FramePhase phase, std::function<void()> hook) {
  // Ids count up and are not reused, so a stale id removes nothing.
  _hooks.push_back({_nextHookId, phase, std::move(hook)});
  return _nextHookId++;
}

void Runtime::RemoveFrameHook(int id) {
  std::erase_if(_hooks, [id](const Hook& h) { return h.id == id; });
}

void Runtime::RunHooks(FramePhase phase) {
  // A hook added by a hook runs from the next frame; a removed one stops at once.
  std::vector<std::pair<int, std::function<void()>>> due;
  for (const Hook& hook : _hooks)
    if (hook.phase == phase) due.emplace_back(hook.id, hook.call);
  // Copies are run, so a hook that removes itself does not free the function being executed.
  for (auto& [id, call] : due) {
    bool present = std::any_of(_hooks.begin(), _hooks.end(), [id = id](const Hook& h) { return h.id == id; });
    if (present) Guard(call);
  }
}

}  // namespace tamo::engine
