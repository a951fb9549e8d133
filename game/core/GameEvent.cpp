#include "game/core/GameEvent.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace tamo {

GameEvent::~GameEvent() {
  // The pump's frame points at this instance; it must not outlive it.
  updateHandle.Stop();
}

GameEvent& GameEvent::GetInstance() { return GetInstance(engine::Runtime::current()); }

GameEvent& GameEvent::GetInstance(engine::Runtime& runtime) {
  GameEvent& bus = runtime.GetServices().Get<GameEvent>();
  if (!bus._runtime) bus._runtime = &runtime;
  return bus;
}

// --- operations -----------------------------------------------------------------------

void GameEvent::RegisterToEvent(std::string_view eventName, Callback callback) {
  GameEvent& bus = GetInstance();
  bus._registeredEventsQueue.emplace_back(std::string(eventName), std::move(callback));
  if (!bus.updateHandle.IsRunning()) bus.StartPump();
}

void GameEvent::UnRegisterEvent(std::string_view eventName, Callback callback) {
  GetInstance()._UnregisterdEventsQueue.emplace_back(std::string(eventName), std::move(callback));
}

void GameEvent::UnregisterEvent(Callback callback) {
  GetInstance()._UnregisterdEventsQueue.emplace_back(std::string(), std::move(callback));
}

void GameEvent::TriggerEvent(std::string_view eventName, std::any args) {
  GetInstance()._triggeredEventsQueue.emplace_back(std::string(eventName), std::move(args));
}

void GameEvent::TriggerEventImmediately(std::string_view eventName, const std::any& args) {
  GetInstance().DeliverNow(eventName, args);
}

void GameEvent::TriggerTargetObjectEvent(const engine::Object* target, std::string_view eventName, std::any args) {
  GameEvent& bus = GetInstance();
  auto entry = bus._registerdEvents.find(eventName);
  if (!target || entry == bus._registerdEvents.end() || entry->second.callbacks.empty()) return;
  // The first listener's owner stands for the list.
  const Callback& first = entry->second.callbacks.front();
  if (!first.HasOwner() || first.Owner().Get() != target) return;
  bus._triggeredEventsQueue.emplace_back(std::string(eventName), std::move(args));
}

void GameEvent::ClearAllEventsByName(std::string_view eventName) {
  GetInstance()._clearEventsQueue.emplace_back(eventName);
}

void GameEvent::ClearAllEvents() { GetInstance()._registeredEventsQueue.clear(); }

bool GameEvent::HasEntry(std::string_view eventName) const { return _registerdEvents.contains(eventName); }

size_t GameEvent::ListenerCount(std::string_view eventName) const {
  auto entry = _registerdEvents.find(eventName);
  return entry == _registerdEvents.end() ? 0 : entry->second.callbacks.size();
}

// --- delivery ---------------------------------------------------------------------------

bool GameEvent::Call(const Callback& callback, const std::any& args) {
  bool called = false;
  _runtime->Guard([&] { called = callback.Invoke(args); });
  return called;
}

void GameEvent::DeliverNow(std::string_view eventName, const std::any& args) {
  // Listeners only queue changes, so the lists stay put while they are called; indexes
  // keep the walk safe anyway.
  if (auto entry = _registerdEvents.find(eventName); entry != _registerdEvents.end()) {
    const std::vector<Callback>& callbacks = entry->second.callbacks;
    for (size_t i = 0; i < callbacks.size(); ++i) Call(callbacks[i], args);
    return;
  }
  // A listener may register (growing the queue) or clear the queue while being called:
  // only the registrations waiting when the delivery began are called, each from a copy.
  size_t waiting = _registeredEventsQueue.size();
  for (size_t i = 0; i < waiting && i < _registeredEventsQueue.size(); ++i) {
    if (_registeredEventsQueue[i].first != eventName) continue;
    Callback callback = _registeredEventsQueue[i].second;
    Call(callback, args);
  }
}

// --- the pump ---------------------------------------------------------------------------

void GameEvent::StartPump() {
  engine::RoutineOptions options;
  options.segment = engine::Segment::LateUpdate;
  updateHandle = _runtime->Routines().Start(DoUpdate(), std::move(options));
}

engine::Routine GameEvent::DoUpdate() {
  co_await engine::NextFrame();
  for (;;) {
    Pass();
    co_await engine::NextFrame();
  }
}

void GameEvent::Pass() {
  Dispatch();
  SweepGoneOwners();
  ApplyRegistrations();
  ApplyRemovals();
  CollectRaisedEvents();
  ApplyClears();
}

void GameEvent::Dispatch() {
  // Everything a listener does to the bus is queued, so neither these lists nor the
  // listener lists change during the walk.
  for (size_t n = 0; n < _triggeredCount; ++n) {
    TriggeredList& raised = _triggeredEvents[n];
    auto entry = _registerdEvents.find(raised.name);
    if (entry == _registerdEvents.end() || entry->second.callbacks.empty()) continue;
    ListenerList& listeners = entry->second;
    size_t argCount = raised.args.size();
    for (size_t a = 0; a < argCount; ++a)
      for (size_t i = 0; i < listeners.callbacks.size(); ++i)
        if (!Call(listeners.callbacks[i], raised.args[a]) && listeners.callbacks[i].OwnerIsGone())
          listeners.hasGoneOwners = true;
  }
  for (size_t n = 0; n < _triggeredCount; ++n) _triggeredEvents[n].args.clear();
  _triggeredCount = 0;
  _triggeredIndex.clear();
}

void GameEvent::SweepGoneOwners() {
  for (auto& [name, listeners] : _registerdEvents) {
    if (!listeners.hasGoneOwners) continue;
    std::erase_if(listeners.callbacks, [](const Callback& c) { return c.OwnerIsGone(); });
    listeners.hasGoneOwners = false;
  }
}

void GameEvent::ApplyRegistrations() {
  std::vector<std::pair<std::string, Callback>> waiting = std::move(_registeredEventsQueue);
  _registeredEventsQueue.clear();
  for (auto& [name, callback] : waiting) {
    ListenerList& listeners = _registerdEvents[name];  // the entry is made even for a gone owner
    if (!callback.OwnerIsGone()) listeners.callbacks.push_back(std::move(callback));
  }
}

void GameEvent::RemoveLastOccurrence(std::vector<Callback>& callbacks, const Callback& callback) {
  auto last = std::find(callbacks.rbegin(), callbacks.rend(), callback);
  if (last != callbacks.rend()) callbacks.erase(std::next(last).base());
}

void GameEvent::ApplyRemovals() {
  std::vector<std::pair<std::string, Callback>> waiting = std::move(_UnregisterdEventsQueue);
  _UnregisterdEventsQueue.clear();
  for (const auto& [name, callback] : waiting) {
    if (!name.empty()) {
      if (auto entry = _registerdEvents.find(name); entry != _registerdEvents.end())
        RemoveLastOccurrence(entry->second.callbacks, callback);
      continue;
    }
    for (auto& [listName, listeners] : _registerdEvents) RemoveLastOccurrence(listeners.callbacks, callback);
  }
}

void GameEvent::CollectRaisedEvents() {
  std::vector<std::pair<std::string, std::any>> raised = std::move(_triggeredEventsQueue);
  _triggeredEventsQueue.clear();
  for (auto& [name, args] : raised) {
    auto [slot, added] = _triggeredIndex.try_emplace(name, _triggeredCount);
    if (added) {
      if (_triggeredCount == _triggeredEvents.size()) _triggeredEvents.emplace_back();
      _triggeredEvents[_triggeredCount].name = name;
      ++_triggeredCount;
    }
    _triggeredEvents[slot->second].args.push_back(std::move(args));
  }
  // Keep the queue's storage for the next frame's events.
  raised.clear();
  if (_triggeredEventsQueue.empty()) _triggeredEventsQueue.swap(raised);
}

void GameEvent::ApplyClears() {
  std::vector<std::string> waiting = std::move(_clearEventsQueue);
  _clearEventsQueue.clear();
  for (const std::string& name : waiting)
    if (auto entry = _registerdEvents.find(name); entry != _registerdEvents.end()) entry->second.callbacks.clear();
}

}  // namespace tamo
