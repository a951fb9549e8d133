#pragma once

#include <any>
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
// One instance per runtime (a runtime service); the static functions work on the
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

  // Queues the registration; starts the pump if it is not running (the only call that does).
  static void RegisterToEvent(std::string_view eventName, Callback callback);
  // Queues the removal of one occurrence of the callback from the name's listeners.
  static void UnRegisterEvent(std::string_view eventName, Callback callback);
  // Queues the removal of one occurrence of the callback from every name.
  static void UnregisterEvent(Callback callback);
  static void TriggerEvent(std::string_view eventName, std::any args = {});
  // Delivers now: to the name's listeners if the name has an entry (even an empty one),
  // otherwise to the registrations for it still waiting in the queue.
  static void TriggerEventImmediately(std::string_view eventName, const std::any& args = {});
  // Queues the event only if the name has listeners and `target` owns the first of them.
  static void TriggerTargetObjectEvent(const engine::Object* target, std::string_view eventName, std::any args = {});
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
  size_t WaitingEvents() const { return _triggeredEventsQueue.size(); }

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
  };
  template <class T>
  using NameMap = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;

  struct ListenerList {
    std::vector<Callback> callbacks;
    bool hasGoneOwners = false;  // seen while dispatching; swept after the dispatch
  };
  struct TriggeredList {
    std::string name;
    std::vector<std::any> args;
  };

  void StartPump();
  engine::Routine DoUpdate();
  void Pass();
  void Dispatch();
  void SweepGoneOwners();
  void ApplyRegistrations();
  void ApplyRemovals();
  void CollectRaisedEvents();
  void ApplyClears();
  void DeliverNow(std::string_view eventName, const std::any& args);
  // Calls one callback under the runtime's failure policy; false if its owner is gone.
  bool Call(const Callback& callback, const std::any& args);
  static void RemoveLastOccurrence(std::vector<Callback>& callbacks, const Callback& callback);

  engine::Runtime* _runtime = nullptr;

  NameMap<ListenerList> _registerdEvents;
  // Names in the order they were first raised since the last dispatch, with the index.
  std::vector<TriggeredList> _triggeredEvents;
  size_t _triggeredCount = 0;  // lists in use; the rest keep their storage for reuse
  NameMap<size_t> _triggeredIndex;
  engine::RoutineHandle updateHandle;
  std::vector<std::pair<std::string, Callback>> _registeredEventsQueue;
  std::vector<std::pair<std::string, Callback>> _UnregisterdEventsQueue;
  std::vector<std::pair<std::string, std::any>> _triggeredEventsQueue;
  std::vector<std::string> _clearEventsQueue;
};

}  // namespace tamo
