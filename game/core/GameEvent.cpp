/*
 * Runs a per-runtime event bus that queues registrations, removals, clears and raised events, and
 * applies them in one pass per frame. Names are resolved to ids that index the listener lists, and
 * the operations on names pass through that step. A routine in the late update segment, started by
 * a registration, runs the passes: it delivers the events collected by the pass before, then
 * applies the queued changes and collects the newly raised events. Immediate triggers skip the
 * queue and call listeners before they return.
 */
#include "game/core/GameEvent.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Runtime.h"

namespace tamo {

GameEvent::~GameEvent() {
  // The pump's frame points at this instance; it must not outlive it.
  updateHandle.Stop();
}

GameEvent& GameEvent::GetInstance() { return GetInstance(engine::Runtime::current()); }

GameEvent& GameEvent::GetInstance(engine::Runtime& runtime) {
  GameEvent& bus = runtime.GetServices().Get<GameEvent>();
  // The services create the bus without its runtime, so the first access fills it in; the pump,
  // the guarded calls and the error log all go through this pointer.
  if (!bus._runtime) bus._runtime = &runtime;
  return bus;
}

// --- names ------------------------------------------------------------------------------

engine::Runtime& GameEvent::CurrentRuntime() { return engine::Runtime::current(); }

EventId GameEvent::GetEventId(std::string_view eventName) { return GetEventId(CurrentRuntime(), eventName); }

EventId GameEvent::GetEventId(engine::Runtime& runtime, std::string_view eventName) {
  return GetInstance(runtime).Resolve(eventName);
}

// Gives a new name the next free index, so _names and _registerdEvents must grow together: with
// three names known, the fourth gets index 3 in both. Nothing here is ever erased, so an id stays
// valid as long as the bus.
EventId GameEvent::Resolve(std::string_view eventName) {
  if (auto known = _ids.find(eventName); known != _ids.end()) return known->second;
  EventId event{static_cast<std::uint32_t>(_names.size())};
  _names.emplace_back(eventName);
  _registerdEvents.emplace_back();
  _ids.emplace(std::string(eventName), event);
  return event;
}

// Looks a name up without creating an entry, unlike Resolve. Callers compare the returned index
// with _names.size() before using it, because an unknown name yields a default id.
EventId GameEvent::Find(std::string_view eventName) const {
  auto known = _ids.find(eventName);
  return known == _ids.end() ? EventId{} : known->second;
}

void GameEvent::ReportUnknown(EventId event) {
  _runtime->Log().Write(engine::LogType::Error, "Event bus: event id " + std::to_string(event.index) +
                                                    " was not given by this device's bus");
}

// --- operations -----------------------------------------------------------------------

void GameEvent::RegisterToEvent(std::string_view eventName, Callback callback) {
  RegisterToEvent(CurrentRuntime(), eventName, std::move(callback));
}

void GameEvent::RegisterToEvent(EventId event, Callback callback) {
  RegisterToEvent(CurrentRuntime(), event, std::move(callback));
}

void GameEvent::RegisterToEvent(engine::Runtime& runtime, std::string_view eventName, Callback callback) {
  RegisterToEvent(runtime, GetEventId(runtime, eventName), std::move(callback));
}

void GameEvent::RegisterToEvent(engine::Runtime& runtime, EventId event, Callback callback) {
  GameEvent& bus = GetInstance(runtime);
  if (!bus.Knows(event)) return;
  bus._registeredEventsQueue.emplace_back(event, std::move(callback));
  // The pump starts with the first registration, and later ones find it running. Removals, clears
  // and target events only queue their work and leave starting it to this line.
  if (!bus.updateHandle.IsRunning()) bus.StartPump();
}

void GameEvent::UnRegisterEvent(std::string_view eventName, Callback callback) {
  UnRegisterEvent(CurrentRuntime(), eventName, std::move(callback));
}

void GameEvent::UnRegisterEvent(EventId event, Callback callback) {
  UnRegisterEvent(CurrentRuntime(), event, std::move(callback));
}

void GameEvent::UnRegisterEvent(engine::Runtime& runtime, std::string_view eventName, Callback callback) {
  UnRegisterEvent(runtime, GetEventId(runtime, eventName), std::move(callback));
}

void GameEvent::UnRegisterEvent(engine::Runtime& runtime, EventId event, Callback callback) {
  GameEvent& bus = GetInstance(runtime);
  if (bus.Knows(event)) bus._UnregisterdEventsQueue.emplace_back(event, std::move(callback));
}

void GameEvent::UnregisterEvent(Callback callback) {
  // The empty name gets an id like any other, and ApplyRemovals reads it as a request to search
  // every event's list.
  UnRegisterEvent(std::string_view(), std::move(callback));
}

void GameEvent::TriggerEvent(std::string_view eventName, std::any args) {
  TriggerEvent(CurrentRuntime(), eventName, std::move(args));
}

void GameEvent::TriggerEvent(engine::Runtime& runtime, std::string_view eventName, std::any args) {
  TriggerEvent(runtime, GetEventId(runtime, eventName), std::move(args));
}

void GameEvent::TriggerEventImmediately(std::string_view eventName, const std::any& args) {
  TriggerEventImmediately(CurrentRuntime(), eventName, args);
}

void GameEvent::TriggerEventImmediately(EventId event, const std::any& args) {
  TriggerEventImmediately(CurrentRuntime(), event, args);
}

void GameEvent::TriggerEventImmediately(engine::Runtime& runtime, std::string_view eventName,
                                        const std::any& args) {
  TriggerEventImmediately(runtime, GetEventId(runtime, eventName), args);
}

void GameEvent::TriggerEventImmediately(engine::Runtime& runtime, EventId event, const std::any& args) {
  GameEvent& bus = GetInstance(runtime);
  if (bus.Knows(event)) bus.DeliverNow(event, args);
}

void GameEvent::TriggerTargetObjectEvent(const engine::Object* target, std::string_view eventName,
                                         std::any args) {
  GameEvent& bus = GetInstance();
  EventId event = bus.Find(eventName);
  if (!target || event.index >= bus._names.size()) return;
  // Only listeners already applied by a pass count here; registrations still waiting are not
  // looked at. Once the first owner matches, the queued event goes to the whole list, not just to
  // the target's callbacks.
  const std::vector<Callback>& callbacks = bus._registerdEvents[event.index].callbacks;
  if (callbacks.empty()) return;
  // The first listener's owner stands for the list.
  const Callback& first = callbacks.front();
  if (!first.HasOwner() || first.Owner().Get() != target) return;
  bus._triggeredEventsQueue.Add(event, std::move(args));
}

void GameEvent::ClearAllEventsByName(std::string_view eventName) {
  GameEvent& bus = GetInstance();
  bus._clearEventsQueue.push_back(bus.Resolve(eventName));
}

// Drops only the registrations still waiting for a pass; listeners already in the lists and raised
// events stay.
void GameEvent::ClearAllEvents() { GetInstance()._registeredEventsQueue.clear(); }

// An entry exists once a pass has applied a registration for the name, and it remains after its
// last listener is removed or cleared.
bool GameEvent::HasEntry(std::string_view eventName) const {
  EventId event = Find(eventName);
  return event.index < _names.size() && _registerdEvents[event.index].exists;
}

// Listeners whose owner is gone still count until a dispatch of this event drops them.
size_t GameEvent::ListenerCount(std::string_view eventName) const {
  EventId event = Find(eventName);
  return event.index < _names.size() ? _registerdEvents[event.index].callbacks.size() : 0;
}

// --- raised events by name ----------------------------------------------------------------

void GameEvent::EventsByName::AddSlowly(EventId event, std::any&& arg) {
  if (event.index >= args.size()) args.resize(event.index + 1);
  std::vector<std::any>& list = args[event.index];
  // An empty list means the event's first raise since the last Clear, so each index enters order
  // once. Raising 4, 2, 4 gives order {4, 2}, two arguments under 4 and a count of 3; both raises
  // of 4 are then delivered before 2.
  if (list.empty()) order.push_back(event.index);
  list.push_back(std::move(arg));
  ++count;
}

void GameEvent::EventsByName::Clear() {
  // Visiting only the indexes in order is enough, since a list gets its first argument together
  // with its place in order. The emptied lists keep their storage for later raises.
  for (std::uint32_t index : order) args[index].clear();
  order.clear();
  count = 0;
}

// --- delivery ---------------------------------------------------------------------------

void GameEvent::DeliverNow(EventId event, const std::any& args) {
  // Listeners only queue changes, so the lists stay put while they are called; indexes
  // keep the walk safe anyway. Owners are checked on every call: this runs from
  // anywhere, not only between two ends of frame.
  if (const ListenerList& entry = _registerdEvents[event.index]; entry.exists) {
    for (size_t i = 0; i < entry.callbacks.size(); ++i)
      _runtime->Guard([&] { entry.callbacks[i].Invoke(args); });
    // Once the entry exists, registrations still waiting are not called, even when the list is
    // empty.
    return;
  }
  // A listener may register (growing the queue) or clear the queue while being called:
  // only the registrations waiting when the delivery began are called, each from a copy.
  size_t waiting = _registeredEventsQueue.size();
  for (size_t i = 0; i < waiting && i < _registeredEventsQueue.size(); ++i) {
    if (_registeredEventsQueue[i].first != event) continue;
    Callback callback = _registeredEventsQueue[i].second;
    _runtime->Guard([&] { callback.Invoke(args); });
  }
}

// --- the pump ---------------------------------------------------------------------------

void GameEvent::StartPump() {
  engine::RoutineOptions options;
  options.segment = engine::Segment::LateUpdate;
  updateHandle = _runtime->Routines().Start(DoUpdate(), std::move(options));
}

engine::Routine GameEvent::DoUpdate() {
  // Waiting first puts the first pass in a later frame than the registration that started the
  // pump.
  co_await engine::NextFrame();
  for (;;) {
    Pass();
    co_await engine::NextFrame();
  }
}

// The order of the steps decides what a listener sees. An event raised in frame N is collected by
// that frame's pass and delivered by the next, so a listener registered in frame N, even after the
// raise, still receives it. Registrations come before removals, so registering and unregistering
// in one frame leaves nothing behind. Clears come last and also drop listeners registered in that
// same frame. Dispatch must come before the collection, which relies on finding the delivered
// events emptied.
void GameEvent::Pass() {
  Dispatch();
  ApplyRegistrations();
  ApplyRemovals();
  CollectRaisedEvents();
  ApplyClears();
}

void GameEvent::Dispatch() {
  // Everything a listener does to the bus is queued, so neither these lists nor the
  // listener lists change during the walk. Objects are destroyed at the end of the
  // frame, so an owner alive when its name is reached stays alive through the name's
  // calls: owners are checked once per listener per pass.
  [[maybe_unused]] const engine::ObjectRegistry& objects = _runtime->Objects();
  for (std::uint32_t index : _triggeredEvents.order) {
    std::vector<Callback>& callbacks = _registerdEvents[index].callbacks;
    std::erase_if(callbacks, [](const Callback& c) { return c.OwnerIsGone(); });
    // Events that nobody listens to are not kept for later: the Clear after the loop drops their
    // arguments too.
    if (callbacks.empty()) continue;
    [[maybe_unused]] const std::uint64_t removals = objects.RemovalCount();
    // Each raise reaches all listeners, in registration order, before the next raise of the same
    // event begins.
    for (const std::any& args : _triggeredEvents.args[index])
      for (const Callback& callback : callbacks)
        _runtime->Guard([&] { callback.InvokeWithoutOwnerCheck(args); });
    assert(objects.RemovalCount() == removals && "an object was destroyed in the middle of a frame");
  }
  _triggeredEvents.Clear();
}

void GameEvent::ApplyRegistrations() {
  std::vector<std::pair<EventId, Callback>> waiting = std::move(_registeredEventsQueue);
  // A moved-from vector is valid but its contents are unspecified, so the clear makes the queue
  // certainly empty.
  _registeredEventsQueue.clear();
  for (auto& [event, callback] : waiting) {
    ListenerList& listeners = _registerdEvents[event.index];
    listeners.exists = true;  // the entry is made even for a gone owner
    if (!callback.OwnerIsGone()) listeners.callbacks.push_back(std::move(callback));
  }
}

// Takes out one registration per call, the newest equal one: removing A from [A, B, A] leaves [A,
// B]. The base of a reverse iterator points one element past it, hence the step by next before the
// erase. A callback that is not found changes nothing.
void GameEvent::RemoveLastOccurrence(std::vector<Callback>& callbacks, const Callback& callback) {
  auto last = std::find(callbacks.rbegin(), callbacks.rend(), callback);
  if (last != callbacks.rend()) callbacks.erase(std::next(last).base());
}

void GameEvent::ApplyRemovals() {
  std::vector<std::pair<EventId, Callback>> waiting = std::move(_UnregisterdEventsQueue);
  _UnregisterdEventsQueue.clear();
  for (const auto& [event, callback] : waiting) {
    if (!_names[event.index].empty()) {
      RemoveLastOccurrence(_registerdEvents[event.index].callbacks, callback);
      continue;
    }
    for (ListenerList& listeners : _registerdEvents) RemoveLastOccurrence(listeners.callbacks, callback);
  }
}

void GameEvent::CollectRaisedEvents() {
  // The dispatch has just emptied the collected events; the queue's storage and the
  // emptied lists trade places, so both are reused next frame.
  std::swap(_triggeredEvents, _triggeredEventsQueue);
}

// Empties the lists but leaves exists set, so an immediate trigger after a clear calls nobody
// until a pass applies new registrations.
void GameEvent::ApplyClears() {
  std::vector<EventId> waiting = std::move(_clearEventsQueue);
  _clearEventsQueue.clear();
  for (EventId event : waiting) {
    ListenerList& listeners = _registerdEvents[event.index];
    if (listeners.exists) listeners.callbacks.clear();
  }
}

}  // namespace tamo
