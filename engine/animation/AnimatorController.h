#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tamo::engine {

enum class AnimatorParameterType { Trigger, Bool, Float, Int };

struct AnimatorParameter {
  std::string name;
  int hash = 0;
  AnimatorParameterType type = AnimatorParameterType::Trigger;
  float defaultValue = 0;  // bools and triggers: non-zero is set
};

// A named moment of a clip; the animator reports it when playback passes it.
struct AnimationEvent {
  float time = 0;  // seconds into the clip
  std::string name;
};

struct AnimatorState {
  std::string name;
  int hash = 0;
  float duration = 1;  // clip length in seconds
  bool loop = false;
  float speed = 1;
  std::vector<AnimationEvent> events;  // by time
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
  int parameter = 0;  // index into the parameters
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

// From one state (or from any state) to another, when every condition holds and, with an
// exit time, once the clip has played that fraction of its length.
struct AnimatorTransition {
  int from = -1;  // state index; -1 is any state
  int to = 0;
  std::vector<TransitionCondition> conditions;
  std::optional<float> exitTime;  // normalised time
};

// The authored state machine of an animated object. Shared by every animator using it.
struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  int FindParameter(int hash) const;
  int FindState(int hash) const;
};

// The hash the animator uses for parameter and state names (stable across devices and runs).
int AnimatorHash(std::string_view name);

// Reads a controller from its content record with the content's record reader. On bad
// content returns nothing and sets `error` to the JSON path and the problem, e.g.
// "animator controller: /states/1/duration: must be above 0".
std::optional<AnimatorController> ParseAnimatorController(const nlohmann::json& record, std::string& error);

}  // namespace tamo::engine
