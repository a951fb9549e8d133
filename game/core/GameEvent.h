#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "game/core/EventCallback.h"

namespace tamo::engine {
class Object;
class Runtime;
}  // namespace tamo::engine

namespace tamo {

// An event name resolved once by a device's bus (GameEvent::GetEventId). The forms of
// the bus's operations that take it skip looking the name up; code that raises an
// event every frame resolves its names when it starts and keeps the ids. An id belongs
// to the bus that gave it.
struct EventId {
  std::uint32_t index = UINT32_MAX;  // none
  friend bool operator==(EventId, EventId) = default;
};

// The device's bus of named events. Registrations, removals, raised events and clears
// are queued and handled once a frame by a pump routine in the late-frame segment, in
// this order: dispatch the events collected by the previous pass, apply registrations,
// apply removals, collect the events raised since, apply clears. So an event raised in
// frame N (before the pump, or by a listener during it) reaches its listeners in frame
// N+1, grouped by name in the order names were first raised; a listener registered in
// the frame an event is raised receives it; a listener removed in frame N still gets
// what frame N's pass dispatches.
//
// Names are compared exactly. The argument is one optional value of any kind. A listener
// may register, unregister and raise while it is being called: all of that is queued.
// A callback that throws is reported to the runtime's failure policy; the other
// listeners and the pump go on. A callback whose owner has been destroyed is never
// called and drops out of its lists.
//
// One instance per runtime (a runtime service). Each operation has a form that names the
// device (where game code holds it, so no scope is needed) and one that works on the
// runtime stepping on this thread.
class GameEvent {
 public:
  using Callback = EventCallback;

  GameEvent() = default;
  ~GameEvent();
  GameEvent(const GameEvent&) = delete;
  GameEvent& operator=(const GameEvent&) = delete;

  static GameEvent& GetInstance();
  static GameEvent& GetInstance(engine::Runtime& runtime);

  // The id of a name on this device's bus; the same name always gives the same id.
  static EventId GetEventId(std::string_view eventName);
  static EventId GetEventId(engine::Runtime& runtime, std::string_view eventName);

  // Queues the registration; starts the pump if it is not running (the only call that does).
  static void RegisterToEvent(std::string_view eventName, Callback callback);
  static void RegisterToEvent(EventId event, Callback callback);
  static void RegisterToEvent(engine::Runtime& runtime, std::string_view eventName, Callback callback);
  static void RegisterToEvent(engine::Runtime& runtime, EventId event, Callback callback);
  // Queues the removal of one occurrence of the callback from the name's listeners.
  static void UnRegisterEvent(std::string_view eventName, Callback callback);
  static void UnRegisterEvent(EventId event, Callback callback);
  static void UnRegisterEvent(engine::Runtime& runtime, std::string_view eventName, Callback callback);
  static void UnRegisterEvent(engine::Runtime& runtime, EventId event, Callback callback);
  // Queues the removal of one occurrence of the callback from every name.
  static void UnregisterEvent(Callback callback);
  static void TriggerEvent(std::string_view eventName, std::any args = {});
  static void TriggerEvent(EventId event, std::any args = {});
  static void TriggerEvent(engine::Runtime& runtime, std::string_view eventName, std::any args = {});
  static void TriggerEvent(engine::Runtime& runtime, EventId event, std::any args = {});
  // Delivers now: to the name's listeners if the name has an entry (even an empty one),
  // otherwise to the registrations for it still waiting in the queue.
  static void TriggerEventImmediately(std::string_view eventName, const std::any& args = {});
  static void TriggerEventImmediately(EventId event, const std::any& args = {});
  static void TriggerEventImmediately(engine::Runtime& runtime, std::string_view eventName,
                                      const std::any& args = {});
  static void TriggerEventImmediately(engine::Runtime& runtime, EventId event, const std::any& args = {});
  // Queues the event only if the name has listeners and `target` owns the first of them.
  static void TriggerTargetObjectEvent(const engine::Object* target, std::string_view eventName,
                                       std::any args = {});
  // Queues the emptying of the name's listener list (the name keeps its entry).
  static void ClearAllEventsByName(std::string_view eventName);
  // Drops the registrations not yet applied; applied listeners stay.
  static void ClearAllEvents();

  // --- inspection (tools and tests) ---
  bool IsPumpRunning() const { return updateHandle.IsRunning(); }
  const engine::RoutineHandle& PumpHandle() const { return updateHandle; }
  bool HasEntry(std::string_view eventName) const;
  size_t ListenerCount(std::string_view eventName) const;  // applied listeners, dead owners included
  size_t WaitingRegistrations() const { return _registeredEventsQueue.size(); }
  size_t WaitingEvents() const { return _triggeredEventsQueue.count; }

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
  };
  struct ListenerList {
    bool exists = false;  // the name has an entry, though its list may be empty
    std::vector<Callback> callbacks;
  };
  // Arguments raised under names: the names in the order they were first added, each
  // with its arguments in order. Kept by id, so adding one is an append.
  struct EventsByName {
    std::vector<std::uint32_t> order;
    std::vector<std::vector<std::any>> args;  // by id, grown as ids come
    size_t count = 0;
    // The common case inline: a name already raised, with room for one more argument.
    void Add(EventId event, std::any&& arg) {
      if (event.index < args.size()) {
        std::vector<std::any>& list = args[event.index];
        if (!list.empty() && list.size() < list.capacity()) [[likely]] {
          list.emplace_back(std::move(arg));
          ++count;
          return;
        }
      }
      AddSlowly(event, std::move(arg));
    }
    [[gnu::noinline]] void AddSlowly(EventId event, std::any&& arg);
    void Clear();  // keeps the storage for the next frame's events
  };

  // The known id of a name, or a new one.
  EventId Resolve(std::string_view eventName);
  // The id of a name already known; none otherwise.
  EventId Find(std::string_view eventName) const;
  // Whether this bus gave the id; an error line otherwise.
  bool Knows(EventId event) {
    if (event.index < _names.size()) [[likely]]
      return true;
    ReportUnknown(event);
    return false;
  }
  void ReportUnknown(EventId event);

  void StartPump();
  engine::Routine DoUpdate();
  void Pass();
  void Dispatch();
  void ApplyRegistrations();
  void ApplyRemovals();
  void CollectRaisedEvents();
  void ApplyClears();
  void DeliverNow(EventId event, const std::any& args);
  static engine::Runtime& CurrentRuntime();
  static void RemoveLastOccurrence(std::vector<Callback>& callbacks, const Callback& callback);

  engine::Runtime* _runtime = nullptr;

  std::vector<std::string> _names;  // by id
  std::unordered_map<std::string, EventId, NameHash, std::equal_to<>> _ids;
  // Listener lists by id; a deque, so that a name first seen inside a callback leaves
  // the list being walked where it is.
  std::deque<ListenerList> _registerdEvents;
  EventsByName _triggeredEvents;  // collected; the next dispatch delivers them
  engine::RoutineHandle updateHandle;
  std::vector<std::pair<EventId, Callback>> _registeredEventsQueue;
  std::vector<std::pair<EventId, Callback>> _UnregisterdEventsQueue;  // the empty name stands for every name
  // Raised since the last collection, kept by name: collecting moves the names in the
  // order they were first raised, each with its arguments in order, which is what
  // moving a first-in first-out queue event by event into `_triggeredEvents` gives.
  EventsByName _triggeredEventsQueue;
  std::vector<EventId> _clearEventsQueue;
};

// Inline: raising by id is the bus's per-frame path.
inline void GameEvent::TriggerEvent(engine::Runtime& runtime, EventId event, std::any args) {
  GameEvent& bus = GetInstance(runtime);
  if (bus.Knows(event)) bus._triggeredEventsQueue.Add(event, std::move(args));
}

inline void GameEvent::TriggerEvent(EventId event, std::any args) {
  TriggerEvent(CurrentRuntime(), event, std::move(args));
}

}  // namespace tamo
