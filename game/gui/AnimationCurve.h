#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace tamo::UGUI {

// A float over time given by keyframes, evaluated as cubic Hermite segments between
// them; before the first key and after the last one it holds their values.
class AnimationCurve {
 public:
  struct Key {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
  };

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Key> keys);
  // A flat curve of `value` from time 0 to 1.
  static AnimationCurve Constant(float value);

  float Evaluate(float time) const;
  bool Empty() const { return _keys.empty(); }
  const std::vector<Key>& Keys() const { return _keys; }

  // Reads authored keys: an array of [time, value] pairs or of {"time", "value",
  // "inTangent", "outTangent"} objects. False with the reason in `error`.
  static bool FromJson(const nlohmann::json& json, AnimationCurve& out, std::string& error);

 private:
  std::vector<Key> _keys;  // by time
};

}  // namespace tamo::UGUI
