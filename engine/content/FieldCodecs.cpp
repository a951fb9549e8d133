/*
 * Converts single JSON values from content files into the types that component fields use. Each
 * Parse checks the kind and, where needed, the range, writes the result to `out` and returns true;
 * otherwise it returns false through ParseContext::Fail with the path of the bad value. The vector
 * and colour codecs share ParseNumbers, and rotations go through the Vector3 codec. References to
 * objects are only read here, since their targets are looked up once the file is complete.
 */
#include "engine/content/FieldCodecs.h"

#include <cmath>
#include <limits>

namespace tamo::engine {

namespace {
// Starts with a comma because it is appended to an "expected ..." message.
std::string Got(const nlohmann::json& json) { return std::string(", got ") + JsonKindName(json); }

// A fixed-length array of numbers ([x, y, z] and the like).
bool ParseNumbers(const nlohmann::json& json, ParseContext& ctx, const std::string& path, size_t minCount,
                  size_t maxCount, float* out, size_t& count) {
  // `out` must have room for maxCount floats. On failure some of them may already be written, so
  // callers copy from it only after success.
  std::string shape = minCount == maxCount ? "an array of " + std::to_string(minCount) + " numbers"
                                           : "an array of " + std::to_string(minCount) + " to " +
                                                 std::to_string(maxCount) + " numbers";
  // An array of the wrong length gets no "got" part, as "got an array" would not explain what is
  // wrong.
  if (!json.is_array() || json.size() < minCount || json.size() > maxCount)
    return ctx.Fail(path, "expected " + shape + (json.is_array() ? "" : Got(json)));
  for (size_t i = 0; i < json.size(); ++i) {
    if (!json[i].is_number()) return ctx.Fail(ChildPath(path, i), "expected a number" + Got(json[i]));
    double value = json[i].get<double>();
    // Checked as a double before narrowing: 1e39 is a valid double but lies beyond the largest
    // float, about 3.4e38.
    if (std::abs(value) > std::numeric_limits<float>::max())
      return ctx.Fail(ChildPath(path, i), "number out of range");
    out[i] = static_cast<float>(value);
  }
  count = json.size();
  return true;
}
}  // namespace

template <>
bool BoolCodec::Parse(const nlohmann::json& json, ParseContext& ctx, const std::string& path,
                      bool& out) const {
  if (!json.is_boolean()) return ctx.Fail(path, "expected true or false" + Got(json));
  out = json.get<bool>();
  return true;
}

template <>
bool IntCodec::Parse(const nlohmann::json& json, ParseContext& ctx, const std::string& path, int& out) const {
  // The parser stores non-negative integers as unsigned, and is_number_integer is true for them as
  // well, so this test must come first. Read as signed, 18446744073709551615 would turn into -1
  // and pass the range check below.
  if (json.is_number_unsigned()) {
    auto value = json.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
      return ctx.Fail(path, "integer out of range");
    out = static_cast<int>(value);
    return true;
  }
  // Negative integers from a file arrive here. A number written as 2.0 is stored as a float, so it
  // matches neither branch and is refused.
  if (json.is_number_integer()) {
    auto value = json.get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
      return ctx.Fail(path, "integer out of range");
    out = static_cast<int>(value);
    return true;
  }
  return ctx.Fail(path, "expected an integer" + Got(json));
}

template <>
bool FloatCodec::Parse(const nlohmann::json& json, ParseContext& ctx, const std::string& path,
                       float& out) const {
  if (!json.is_number()) return ctx.Fail(path, "expected a number" + Got(json));
  double value = json.get<double>();
  // The same limit as in ParseNumbers, so a single float and a vector element accept the same
  // values.
  if (std::abs(value) > std::numeric_limits<float>::max()) return ctx.Fail(path, "number out of range");
  out = static_cast<float>(value);
  return true;
}

template <>
bool DoubleCodec::Parse(const nlohmann::json& json, ParseContext& ctx, const std::string& path,
                        double& out) const {
  // Whole numbers are accepted too. No range check is needed, as nothing is narrowed to float.
  if (!json.is_number()) return ctx.Fail(path, "expected a number" + Got(json));
  out = json.get<double>();
  return true;
}

template <>
bool StringCodec::Parse(const nlohmann::json& json, ParseContext& ctx, const std::string& path,
                        std::string& out) const {
  // An empty string is a valid field value here, unlike the names and ids that the plan reader
  // takes.
  if (!json.is_string()) return ctx.Fail(path, "expected a string" + Got(json));
  out = json.get<std::string>();
  return true;
}

template <>
bool Vector2Codec::Parse(const nlohmann::json& json, ParseContext& ctx, const std::string& path,
                         Vector2& out) const {
  float v[2];
  size_t count = 0;
  if (!ParseNumbers(json, ctx, path, 2, 2, v, count)) return false;
  out = {v[0], v[1]};
  return true;
}

template <>
bool Vector3Codec::Parse(const nlohmann::json& json, ParseContext& ctx, const std::string& path,
                         Vector3& out) const {
  float v[3];
  size_t count = 0;
  if (!ParseNumbers(json, ctx, path, 3, 3, v, count)) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

template <>
bool QuaternionCodec::Parse(const nlohmann::json& json, ParseContext& ctx, const std::string& path,
                            Quaternion& out) const {
  // Content files give rotations as three Euler angles in degrees, not as four quaternion
  // components. A wrong shape therefore gets the Vector3 message about an array of 3 numbers.
  Vector3 degrees;
  if (!Vector3Codec{}.Parse(json, ctx, path, degrees)) return false;
  out = Quaternion::Euler(degrees);
  return true;
}

template <>
bool ColorCodec::Parse(const nlohmann::json& json, ParseContext& ctx, const std::string& path,
                       Color& out) const {
  if (json.is_string()) {
    bool ok = false;
    // `out` is assigned before the result is known, so after a failure its value must not be used.
    out = Color::FromHex(json.get_ref<const std::string&>(), &ok);
    return ok || ctx.Fail(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
  }
  if (!json.is_array())
    return ctx.Fail(path, "expected a colour [r, g, b, a] or \"#RRGGBB(AA)\"" + Got(json));
  // Alpha starts at 1, so a colour of three numbers is opaque: [1, 0.5, 0] fills the first three
  // entries and leaves the last alone.
  float v[4] = {0, 0, 0, 1};
  size_t count = 0;
  if (!ParseNumbers(json, ctx, path, 3, 4, v, count)) return false;
  // Only the channels given are checked, and the path names the offending one, so 255-style values
  // fail at their own index.
  for (size_t i = 0; i < count; ++i)
    if (v[i] < 0 || v[i] > 1) return ctx.Fail(ChildPath(path, i), "colour channels run from 0 to 1");
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

template <>
bool AssetRefCodec::Parse(const nlohmann::json& json, ParseContext& ctx, const std::string& path,
                          AssetRef& out) const {
  // Cleared first, so null yields an empty reference and a failed parse does not leave an earlier
  // address behind.
  out = {};
  if (json.is_null()) return true;
  if (!json.is_object()) return ctx.Fail(path, "expected {\"asset\": \"<address>\"} or null" + Got(json));
  for (const auto& [key, value] : json.items())
    if (key != "asset") return ctx.Fail(ChildPath(path, key), "unknown key '" + key + "'");
  auto it = json.find("asset");
  if (it == json.end()) return ctx.Fail(path, "missing required key 'asset'");
  std::string at = ChildPath(path, "asset");
  if (!it->is_string()) return ctx.Fail(at, "expected a string" + Got(*it));
  std::string address = it->get<std::string>();
  std::string reason;
  // The address is stored only after the context's asset check accepts it; the check supplies the
  // reason for the message.
  if (!ctx.CheckAsset(address, reason)) return ctx.Fail(at, reason);
  out.address = std::move(address);
  return true;
}

// Only extracts the id. Whether such an object exists is settled in PlanReader::ResolveRefs,
// because it may be defined further down the file. For null the result is true with `id`
// untouched, so callers must look at isNull before using it.
bool ParseRefId(const nlohmann::json& json, ParseContext& ctx, const std::string& path, std::string& id,
                bool& isNull) {
  isNull = json.is_null();
  if (isNull) return true;
  if (!json.is_object()) return ctx.Fail(path, "expected {\"ref\": \"<id>\"} or null" + Got(json));
  for (const auto& [key, value] : json.items())
    if (key != "ref") return ctx.Fail(ChildPath(path, key), "unknown key '" + key + "'");
  auto it = json.find("ref");
  if (it == json.end()) return ctx.Fail(path, "missing required key 'ref'");
  if (!it->is_string() || it->get_ref<const std::string&>().empty())
    return ctx.Fail(ChildPath(path, "ref"), "expected an object id" + Got(*it));
  id = it->get<std::string>();
  return true;
}

}  // namespace tamo::engine
