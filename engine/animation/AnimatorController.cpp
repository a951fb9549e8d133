#include "engine/animation/AnimatorController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace tamo::engine {

int AnimatorHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 16777619u;
  }
  return static_cast<int>(hash);
}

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

using nlohmann::json;

// Reading with the path of the value at hand, so errors can name it.
struct Reader {
  std::string& error;

  bool Fail(const std::string& path, const std::string& problem) {
    if (error.empty()) error = path + ": " + problem;
    return false;
  }
  bool Text(const json& j, const char* key, const std::string& path, std::string& out) {
    if (!j.contains(key) || !j[key].is_string()) return Fail(path + "/" + key, "expected a text");
    out = j[key].get<std::string>();
    if (out.empty()) return Fail(path + "/" + key, "must not be empty");
    return true;
  }
  bool Number(const json& j, const char* key, const std::string& path, float& out, bool required) {
    if (!j.contains(key)) return required ? Fail(path + "/" + key, "expected a number") : true;
    if (!j[key].is_number()) return Fail(path + "/" + key, "expected a number");
    out = j[key].get<float>();
    return true;
  }
  bool Flag(const json& j, const char* key, const std::string& path, bool& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) return Fail(path + "/" + key, "expected true or false");
    out = j[key].get<bool>();
    return true;
  }
  bool Array(const json& j, const char* key, const std::string& path, bool required) {
    if (!j.contains(key)) return required ? Fail(path + "/" + key, "expected a list") : false;
    if (!j[key].is_array()) return Fail(path + "/" + key, "expected a list");
    return true;
  }
};

std::optional<AnimatorParameterType> ParameterType(const std::string& text) {
  if (text == "trigger") return AnimatorParameterType::Trigger;
  if (text == "bool") return AnimatorParameterType::Bool;
  if (text == "float") return AnimatorParameterType::Float;
  if (text == "int") return AnimatorParameterType::Int;
  return std::nullopt;
}

std::optional<ConditionMode> Mode(const std::string& text) {
  static constexpr std::pair<const char*, ConditionMode> kModes[] = {
      {"if", ConditionMode::If},         {"ifNot", ConditionMode::IfNot},   {"greater", ConditionMode::Greater},
      {"less", ConditionMode::Less},     {"equals", ConditionMode::Equals}, {"notEqual", ConditionMode::NotEqual}};
  for (auto& [name, mode] : kModes)
    if (text == name) return mode;
  return std::nullopt;
}

}  // namespace

std::optional<AnimatorController> ParseAnimatorController(const nlohmann::json& record, std::string& error) {
  error.clear();
  Reader r{error};
  AnimatorController c;
  if (!record.is_object()) {
    r.Fail("", "expected an object");
    return std::nullopt;
  }
  if (record.contains("name") && record["name"].is_string()) c.name = record["name"].get<std::string>();

  if (r.Array(record, "parameters", "", false)) {
    const json& list = record["parameters"];
    for (size_t i = 0; i < list.size(); ++i) {
      std::string path = "/parameters/" + std::to_string(i);
      AnimatorParameter p;
      std::string type;
      if (!r.Text(list[i], "name", path, p.name) || !r.Text(list[i], "type", path, type)) return std::nullopt;
      auto parsed = ParameterType(type);
      if (!parsed) {
        r.Fail(path + "/type", "unknown parameter type '" + type + "' (trigger, bool, float, int)");
        return std::nullopt;
      }
      p.type = *parsed;
      p.hash = AnimatorHash(p.name);
      if (!r.Number(list[i], "default", path, p.defaultValue, false)) return std::nullopt;
      c.parameters.push_back(std::move(p));
    }
  }
  if (!error.empty()) return std::nullopt;

  if (!r.Array(record, "states", "", true)) return std::nullopt;
  const json& states = record["states"];
  if (states.empty()) {
    r.Fail("/states", "a controller needs at least one state");
    return std::nullopt;
  }
  for (size_t i = 0; i < states.size(); ++i) {
    std::string path = "/states/" + std::to_string(i);
    AnimatorState s;
    if (!r.Text(states[i], "name", path, s.name) || !r.Number(states[i], "duration", path, s.duration, true) ||
        !r.Number(states[i], "speed", path, s.speed, false) || !r.Flag(states[i], "loop", path, s.loop))
      return std::nullopt;
    if (s.duration <= 0) {
      r.Fail(path + "/duration", "must be above 0");
      return std::nullopt;
    }
    s.hash = AnimatorHash(s.name);
    if (r.Array(states[i], "events", path, false)) {
      const json& events = states[i]["events"];
      for (size_t e = 0; e < events.size(); ++e) {
        std::string eventPath = path + "/events/" + std::to_string(e);
        AnimationEvent event;
        if (!r.Text(events[e], "name", eventPath, event.name) ||
            !r.Number(events[e], "time", eventPath, event.time, true))
          return std::nullopt;
        s.events.push_back(std::move(event));
      }
      std::sort(s.events.begin(), s.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
    }
    if (!error.empty()) return std::nullopt;
    c.states.push_back(std::move(s));
  }

  auto stateIndex = [&](const json& j, const char* key, const std::string& path, bool allowAny) -> std::optional<int> {
    std::string name;
    if (!r.Text(j, key, path, name)) return std::nullopt;
    if (allowAny && name == "Any") return -1;
    int index = c.FindState(AnimatorHash(name));
    if (index < 0) r.Fail(path + "/" + key, "no state named '" + name + "'");
    return index < 0 ? std::nullopt : std::optional<int>(index);
  };
  if (record.contains("default")) {
    auto index = stateIndex(record, "default", "", false);
    if (!index) return std::nullopt;
    c.defaultState = *index;
  }
  if (r.Array(record, "transitions", "", false)) {
    const json& list = record["transitions"];
    for (size_t i = 0; i < list.size(); ++i) {
      std::string path = "/transitions/" + std::to_string(i);
      AnimatorTransition t;
      auto from = stateIndex(list[i], "from", path, true);
      auto to = stateIndex(list[i], "to", path, false);
      if (!from || !to) return std::nullopt;
      t.from = *from;
      t.to = *to;
      if (list[i].contains("exitTime")) {
        float exit = 0;
        if (!r.Number(list[i], "exitTime", path, exit, true)) return std::nullopt;
        t.exitTime = exit;
      }
      if (r.Array(list[i], "conditions", path, false)) {
        const json& conditions = list[i]["conditions"];
        for (size_t k = 0; k < conditions.size(); ++k) {
          std::string condPath = path + "/conditions/" + std::to_string(k);
          TransitionCondition cond;
          std::string parameter, mode = "if";
          if (!r.Text(conditions[k], "parameter", condPath, parameter)) return std::nullopt;
          cond.parameter = c.FindParameter(AnimatorHash(parameter));
          if (cond.parameter < 0) {
            r.Fail(condPath + "/parameter", "no parameter named '" + parameter + "'");
            return std::nullopt;
          }
          if (conditions[k].contains("mode") && !r.Text(conditions[k], "mode", condPath, mode)) return std::nullopt;
          auto parsed = Mode(mode);
          if (!parsed) {
            r.Fail(condPath + "/mode", "unknown condition '" + mode + "'");
            return std::nullopt;
          }
          cond.mode = *parsed;
          if (!r.Number(conditions[k], "threshold", condPath, cond.threshold, false)) return std::nullopt;
          t.conditions.push_back(cond);
        }
      }
      if (!error.empty()) return std::nullopt;
      c.transitions.push_back(std::move(t));
    }
  }
  if (!error.empty()) return std::nullopt;
  return c;
}

}  // namespace tamo::engine
