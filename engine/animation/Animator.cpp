/*
 * Plays a state machine of clips: each step takes at most one transition, then moves the current
 * clip forward and reports the events it passed. Update feeds the frame time to Advance, which
 * tests transitions with ConditionsHold, switches with Enter and reports through FireEvents.
 * Parameter values are kept as floats in `_values`, parallel to the controller's parameter list,
 * so one index serves both. Without a controller, setters do nothing and queries return zero, null
 * or an empty list.
 */
#include "engine/animation/Animator.h"

#include <cmath>

#include "engine/core/Runtime.h"

namespace tamo::engine {

// Clears the old playback before the null check, so passing null leaves the animator idle. Speed
// and listeners are kept.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  _controller = std::move(controller);
  _values.clear();
  _state = -1;
  _time = 0;
  if (!_controller) return;
  for (const AnimatorParameter& p : _controller->parameters) _values.push_back(p.defaultValue);
  Enter(_controller->defaultState);
}

const std::vector<AnimatorParameter>& Animator::Parameters() const {
  static const std::vector<AnimatorParameter> kNone;
  return _controller ? _controller->parameters : kNone;
}

// An unknown parameter and a type mismatch both read as 0, the same as an unset one.
float Animator::Value(int hash, AnimatorParameterType type) const {
  if (!_controller) return 0;
  int index = _controller->FindParameter(hash);
  if (index < 0 || _controller->parameters[index].type != type) return 0;
  return _values[index];
}

void Animator::SetValue(int hash, AnimatorParameterType type, float value) {
  if (!_controller) return;
  int index = _controller->FindParameter(hash);
  if (index < 0 || _controller->parameters[index].type != type) return;
  _values[index] = value;
}

// Stays set across steps until a transition that tests it is taken, ResetTrigger is called or the
// controller is replaced.
void Animator::SetTrigger(int hash) { SetValue(hash, AnimatorParameterType::Trigger, 1); }
void Animator::ResetTrigger(int hash) { SetValue(hash, AnimatorParameterType::Trigger, 0); }
void Animator::SetBool(std::string_view name, bool value) {
  SetValue(StringToHash(name), AnimatorParameterType::Bool, value ? 1.f : 0.f);
}
void Animator::SetFloat(std::string_view name, float value) {
  SetValue(StringToHash(name), AnimatorParameterType::Float, value);
}
void Animator::SetInteger(std::string_view name, int value) {
  SetValue(StringToHash(name), AnimatorParameterType::Int, static_cast<float>(value));
}

// Points into the controller, so it must not outlive it.
const AnimatorState* Animator::CurrentState() const {
  return _controller && _state >= 0 ? &_controller->states[_state] : nullptr;
}

// Relies on a duration above 0, which Resolve enforces for parsed controllers. 1.5 s into a 3 s
// clip gives 0.5.
float Animator::NormalizedTime() const {
  const AnimatorState* state = CurrentState();
  return state ? _time / state->duration : 0;
}

bool Animator::IsInState(std::string_view name) const {
  const AnimatorState* state = CurrentState();
  return state && state->hash == StringToHash(name);
}

// Ignores transitions and restarts the state even if it is already playing; an unknown name
// changes nothing.
void Animator::Play(std::string_view stateName) {
  if (!_controller) return;
  int index = _controller->FindState(StringToHash(stateName));
  if (index >= 0) Enter(index);
}

int Animator::AddEventListener(EventListener listener) {
  _listeners.emplace_back(_nextListenerId, std::move(listener));
  return _nextListenerId++;
}

void Animator::RemoveEventListener(int id) {
  std::erase_if(_listeners, [id](auto& l) { return l.first == id; });
}

void Animator::Update() { Advance(runtime().Clock().DeltaTime()); }

// A transition without conditions holds as soon as its exit time, if it has one, is reached.
bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
  if (transition.exitTime && NormalizedTime() < *transition.exitTime) return false;
  for (const TransitionCondition& c : transition.conditions) {
    float v = _values[c.parameter];
    bool holds = false;
    switch (c.mode) {
      case ConditionMode::If: holds = v != 0; break;
      case ConditionMode::IfNot: holds = v == 0; break;
      case ConditionMode::Greater: holds = v > c.threshold; break;
      case ConditionMode::Less: holds = v < c.threshold; break;
      case ConditionMode::Equals: holds = v == c.threshold; break;
      case ConditionMode::NotEqual: holds = v != c.threshold; break;
    }
    if (!holds) return false;
  }
  return true;
}

void Animator::Enter(int state) {
  _state = state;
  _time = 0;
}

// The range excludes `from` and includes `to`, so steps 0 to 0.1 and 0.1 to 0.2 report an event at
// 0.1 once. Events at time 0 would never fit it, so they are added when a pass starts.
void Animator::FireEvents(float from, float to) {
  const AnimatorState& state = _controller->states[_state];
  // Listeners may change the animator; work from a copy of what is due.
  std::vector<AnimationEvent> due;
  for (const AnimationEvent& e : state.events)
    if (e.time > from && e.time <= to) due.push_back(e);
  if (from == 0)
    for (const AnimationEvent& e : state.events)
      if (e.time == 0) due.insert(due.begin(), e);
  // Copied so that listeners can be added or removed during the calls; one removed midway still
  // gets the rest of this batch.
  auto listeners = _listeners;
  for (const AnimationEvent& e : due)
    for (auto& [id, listener] : listeners) listener(e);
}

// One step: the first transition, in authored order, that leaves the current state (or any
// state) and whose conditions hold is taken and consumes the triggers it tested; then the
// clip plays on.
void Animator::Advance(float seconds) {
  if (!_controller || _state < 0) return;
  for (const AnimatorTransition& t : _controller->transitions) {
    if ((t.from != -1 && t.from != _state) || !ConditionsHold(t)) continue;
    if (t.from == -1 && t.to == _state && t.conditions.empty()) continue;  // would restart every frame
    for (const TransitionCondition& c : t.conditions)
      if (_controller->parameters[c.parameter].type == AnimatorParameterType::Trigger) _values[c.parameter] = 0;
    Enter(t.to);
    break;
  }
  const AnimatorState& state = _controller->states[_state];
  float step = seconds * _speed * state.speed;
  // Comes after the transitions, so an animator with speed 0 still changes state.
  if (step <= 0) return;
  float from = _time;
  float to = _time + step;
  // Time stops at the clip's end, where later steps cover an empty range and repeat no events.
  if (!state.loop) {
    FireEvents(from, std::min(to, state.duration));
    _time = std::min(to, state.duration);
    return;
  }
  // A looping clip reports its events once per pass. A step longer than a whole pass (a
  // huge playback speed) reports the skipped passes' events once, not once per pass, so
  // the cost of a step never grows with its length.
  if (to > state.duration) {
    FireEvents(from, state.duration);
    // With a 1 s clip at 0.8 s, a step of 0.5 reports up to 1, then 0 to 0.3. A step of 2.5 leaves
    // 2.3, reports one full pass, and also ends at 0.3.
    float rest = to - state.duration;
    if (rest > state.duration) {
      FireEvents(0, state.duration);
      rest = std::fmod(rest, state.duration);
    }
    from = 0;
    to = rest;
  }
  FireEvents(from, to);
  _time = to;
}

}  // namespace tamo::engine
