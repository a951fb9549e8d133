/*
 * Holds keyframes sorted by time and interpolates between the two around the requested time.
 * Evaluate depends on the order the constructor sets up, and FromJson builds its result through
 * that same constructor, so authored keys may come in any order.
 */
#include "game/gui/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace tamo::UGUI {

AnimationCurve::AnimationCurve(std::vector<Key> keys) : _keys(std::move(keys)) {
  // A stable sort keeps keys of equal time in their given order, which makes a step between two
  // values possible.
  std::stable_sort(_keys.begin(), _keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Constant(float value) {
  return AnimationCurve({{0, value, 0, 0}, {1, value, 0, 0}});
}

float AnimationCurve::Evaluate(float time) const {
  if (_keys.empty()) return 0;
  if (time <= _keys.front().time) return _keys.front().value;
  if (time >= _keys.back().time) return _keys.back().value;
  // For a finite time the returns above leave only times strictly between the first and last key,
  // so next is neither the beginning nor the end.
  auto next =
      std::upper_bound(_keys.begin(), _keys.end(), time, [](float t, const Key& k) { return t < k.time; });
  const Key& b = *next;
  const Key& a = *(next - 1);
  const float span = b.time - a.time;
  if (span <= 0) return b.value;
  const float s = (time - a.time) / span;
  const float s2 = s * s, s3 = s2 * s;
  // Tangents are slopes per unit of time, hence the factor span. With flat keys (0, 0) and (2,
  // 10), time 0.5 gives s = 0.25 and a value of 1.5625.
  return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.outTangent +
         (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * span * b.inTangent;
}

bool AnimationCurve::FromJson(const nlohmann::json& json, AnimationCurve& out, std::string& error) {
  if (!json.is_array()) {
    error = "a curve is an array of keys";
    return false;
  }
  std::vector<Key> keys;
  for (size_t i = 0; i < json.size(); ++i) {
    const nlohmann::json& entry = json[i];
    Key key;
    const auto number = [&](const nlohmann::json& value, float& into) {
      if (!value.is_number()) return false;
      into = value.get<float>();
      // Tested after the conversion to float, so a number too large for a float is refused.
      return std::isfinite(into);
    };
    bool ok = false;
    if (entry.is_array() && entry.size() == 2) {
      ok = number(entry[0], key.time) && number(entry[1], key.value);
    } else if (entry.is_object() && entry.contains("time") && entry.contains("value")) {
      ok = number(entry["time"], key.time) && number(entry["value"], key.value) &&
           (!entry.contains("inTangent") || number(entry["inTangent"], key.inTangent)) &&
           (!entry.contains("outTangent") || number(entry["outTangent"], key.outTangent));
    }
    if (!ok) {
      error = "key " + std::to_string(i) +
              " is not [time, value] or {time, value, inTangent, outTangent} of finite numbers";
      return false;
    }
    keys.push_back(key);
  }
  // Written only once every key has been read, so a failure leaves out as it was. An empty array
  // succeeds and gives a curve that evaluates to 0.
  out = AnimationCurve(std::move(keys));
  return true;
}

}  // namespace tamo::UGUI
