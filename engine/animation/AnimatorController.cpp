/*
 * Turns a JSON record into the index-based state machine that animators run. Parsing has two
 * stages: Reader fills a ControllerRecord in which references are still names, then Resolve checks
 * the values, computes hashes and replaces those names with indices. Both stages report problems
 * through one ParseContext, and the first failure ends the parse with no controller. Name look-ups
 * compare hashes, not strings.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/content/RecordReader.h"

namespace tamo::engine {

int AnimatorHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  // Reading bytes as unsigned gives non-ASCII names the same hash whether or not plain char is
  // signed on the platform. The arithmetic stays in std::uint32_t, where overflow wraps by
  // definition.
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 16777619u;
  }
  // May come out negative, so a hash is only good for comparing, not as an index.
  return static_cast<int>(hash);
}

// Linear search in which the first match wins, so a repeated name resolves to the earlier entry.
// Returns -1 when there is none.
int AnimatorController::FindParameter(int hash) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].hash == hash) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(int hash) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].hash == hash) return static_cast<int>(i);
  return -1;
}

namespace {

// The record as authored, names not yet resolved to indices.
struct ConditionRecord {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};
// Holds `from` and `to` as text because the states they name may not have been read yet.
struct TransitionRecord {
  std::string from;
  std::string to;
  std::optional<float> exitTime;
  std::vector<ConditionRecord> conditions;
};
// Parameters and states already use their final types, with hashes still 0 until Resolve fills
// them in.
struct ControllerRecord {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::string defaultState;
  std::vector<TransitionRecord> transitions;
};

bool ReadExitTime(const nlohmann::json& json, ParseContext& ctx, const std::string& path,
                  std::optional<float>& out) {
  // is_number accepts integers as well as floats, so an authored 1 reads as 1.0.
  if (!json.is_number()) return ctx.Fail(path, std::string("expected a number, got ") + JsonKindName(json));
  out = json.get<float>();
  return true;
}

// Built once, on the first call, and shared by later parses. The readers are assembled from the
// inside out, because each list field needs the reader of its elements.
const RecordReader<ControllerRecord>& Reader() {
  static const RecordReader<ControllerRecord> reader = [] {
    RecordReader<AnimationEvent> event;
    event.Field("name", &AnimationEvent::name, true).Field("time", &AnimationEvent::time, true);
    RecordReader<AnimatorState> state;
    state.Field("name", &AnimatorState::name, true)
        .Field("duration", &AnimatorState::duration, true)
        .Field("speed", &AnimatorState::speed)
        .Field("loop", &AnimatorState::loop)
        .Custom("events", &AnimatorState::events, RecordList(event));
    RecordReader<AnimatorParameter> parameter;
    parameter.Field("name", &AnimatorParameter::name, true)
        .Enum("type", &AnimatorParameter::type,
              {{"trigger", AnimatorParameterType::Trigger},
               {"bool", AnimatorParameterType::Bool},
               {"float", AnimatorParameterType::Float},
               {"int", AnimatorParameterType::Int}},
              true)
        .Field("default", &AnimatorParameter::defaultValue);
    RecordReader<ConditionRecord> condition;
    condition.Field("parameter", &ConditionRecord::parameter, true)
        .Enum("mode", &ConditionRecord::mode,
              {{"if", ConditionMode::If},
               {"ifNot", ConditionMode::IfNot},
               {"greater", ConditionMode::Greater},
               {"less", ConditionMode::Less},
               {"equals", ConditionMode::Equals},
               {"notEqual", ConditionMode::NotEqual}})
        .Field("threshold", &ConditionRecord::threshold);
    RecordReader<TransitionRecord> transition;
    transition.Field("from", &TransitionRecord::from, true)
        .Field("to", &TransitionRecord::to, true)
        .Custom("exitTime", &TransitionRecord::exitTime, ReadExitTime)
        .Custom("conditions", &TransitionRecord::conditions, RecordList(condition));
    RecordReader<ControllerRecord> controller;
    controller.Field("name", &ControllerRecord::name)
        .Custom("parameters", &ControllerRecord::parameters, RecordList(parameter))
        .Custom("states", &ControllerRecord::states, RecordList(state), true)
        .Field("default", &ControllerRecord::defaultState)
        .Custom("transitions", &ControllerRecord::transitions, RecordList(transition));
    return controller;
  }();
  return reader;
}

// The checks and name look-ups the record's shape cannot say.
bool Resolve(ControllerRecord& record, ParseContext& ctx, AnimatorController& c) {
  for (size_t i = 0; i < record.parameters.size(); ++i) {
    AnimatorParameter& p = record.parameters[i];
    if (p.name.empty()) return ctx.Fail(ChildPath(ChildPath("/parameters", i), "name"), "must not be empty");
    p.hash = AnimatorHash(p.name);
  }
  // The default state is index 0 unless the record names another, and SetController enters it at
  // once, so a first state must exist.
  if (record.states.empty()) return ctx.Fail("/states", "a controller needs at least one state");
  for (size_t i = 0; i < record.states.size(); ++i) {
    AnimatorState& s = record.states[i];
    const std::string path = ChildPath("/states", i);
    if (s.name.empty()) return ctx.Fail(ChildPath(path, "name"), "must not be empty");
    // NormalizedTime divides by the duration, and looping playback takes a remainder by it.
    if (s.duration <= 0) return ctx.Fail(ChildPath(path, "duration"), "must be above 0");
    s.hash = AnimatorHash(s.name);
    // FireEvents walks this list in order, so sorting here is what makes events arrive by time
    // within a pass.
    std::sort(s.events.begin(), s.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  }
  // Moved before the transitions are resolved, because the look-ups below search `c`. From here on
  // the record's own parameters and states must not be read.
  c.name = std::move(record.name);
  c.parameters = std::move(record.parameters);
  c.states = std::move(record.states);
  // "Any" becomes -1 only where allowAny is set, which is for a transition's source. As a target
  // or default it is looked up like any other state name.
  auto stateIndex = [&](const std::string& name, const std::string& path, bool allowAny, int& out) {
    if (allowAny && name == "Any") {
      out = -1;
      return true;
    }
    out = c.FindState(AnimatorHash(name));
    return out >= 0 || ctx.Fail(path, "no state named '" + name + "'");
  };
  // With states Idle and Run, a default of "Run" gives 1; an empty one keeps 0, so Idle.
  if (!record.defaultState.empty() && !stateIndex(record.defaultState, "/default", false, c.defaultState))
    return false;
  for (size_t i = 0; i < record.transitions.size(); ++i) {
    const TransitionRecord& read = record.transitions[i];
    const std::string path = ChildPath("/transitions", i);
    AnimatorTransition t;
    if (!stateIndex(read.from, ChildPath(path, "from"), true, t.from) ||
        !stateIndex(read.to, ChildPath(path, "to"), false, t.to))
      return false;
    t.exitTime = read.exitTime;
    for (size_t k = 0; k < read.conditions.size(); ++k) {
      const ConditionRecord& condition = read.conditions[k];
      // With parameters Speed and Jump, a condition on Jump stores 1, which the animator uses
      // directly to index its values. A missing name must fail here, as -1 would index outside
      // them.
      TransitionCondition made{c.FindParameter(AnimatorHash(condition.parameter)), condition.mode,
                               condition.threshold};
      if (made.parameter < 0)
        return ctx.Fail(ChildPath(ChildPath(ChildPath(path, "conditions"), k), "parameter"),
                        "no parameter named '" + condition.parameter + "'");
      t.conditions.push_back(made);
    }
    // Authored order is kept, since Advance takes the first transition that holds.
    c.transitions.push_back(std::move(t));
  }
  return true;
}

}  // namespace

std::optional<AnimatorController> ParseAnimatorController(const nlohmann::json& record, std::string& error) {
  error.clear();
  ParseContext ctx = RecordContext("animator controller", nullptr);
  ControllerRecord read;
  AnimatorController c;
  // Resolve runs only on a fully read record. If it fails, the partly filled controller is dropped
  // and only the error text is returned.
  if (!Reader().Read(record, ctx, "", read) || !Resolve(read, ctx, c)) {
    error = ctx.Error();
    return std::nullopt;
  }
  return c;
}

}  // namespace tamo::engine
