#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/scene/Component.h"

namespace tamo::engine {

// Plays an AnimatorController on its object: keeps the parameter values, moves through
// the states as transitions allow, and reports the events of the clips it plays. It
// advances in its Update by the frame's game time times its speed.
class Animator : public Behaviour {
 public:
  using EventListener = std::function<void(const AnimationEvent&)>;

  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* Controller() const { return _controller.get(); }

  static int StringToHash(std::string_view name) { return AnimatorHash(name); }

  // Setting a parameter the controller does not have, or of another type, does nothing.
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void SetTrigger(int hash);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  void ResetTrigger(int hash);
  bool GetTrigger(int hash) const { return Value(hash, AnimatorParameterType::Trigger) != 0; }
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const { return Value(StringToHash(name), AnimatorParameterType::Bool) != 0; }
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const { return Value(StringToHash(name), AnimatorParameterType::Float); }
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const {
    return static_cast<int>(Value(StringToHash(name), AnimatorParameterType::Int));
  }
  const std::vector<AnimatorParameter>& Parameters() const;

  float Speed() const { return _speed; }
  void SetSpeed(float speed) { _speed = speed; }

  // The state playing now and how far: 1 is one whole clip length.
  const AnimatorState* CurrentState() const;
  float NormalizedTime() const;
  bool IsInState(std::string_view name) const;
  // Jumps to a state from its beginning.
  void Play(std::string_view stateName);

  int AddEventListener(EventListener listener);
  void RemoveEventListener(int id);

  // Advances by `seconds` of animation time (before the speed is applied).
  void Advance(float seconds);

  void Update() override;

 private:
  bool ConditionsHold(const AnimatorTransition& transition) const;
  void Enter(int state);
  void FireEvents(float from, float to);
  float Value(int hash, AnimatorParameterType type) const;
  void SetValue(int hash, AnimatorParameterType type, float value);

  std::shared_ptr<const AnimatorController> _controller;
  std::vector<float> _values;
  int _state = -1;
  float _time = 0;  // seconds into the current clip
  float _speed = 1;
  std::vector<std::pair<int, EventListener>> _listeners;
  int _nextListenerId = 1;
};

}  // namespace tamo::engine
