/*
 * Reads bracketed, comma-separated numbers from text in two ways. The lenient way replaces the
 * first and last characters' check with a plain cut and turns bad parts into 0, while the strict
 * way gives up on the first bad part. Both share the same splitting and number parsing, so they
 * differ only in how they treat what doesn't fit.
 */
#include "game/settings/Tools.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "engine/core/TextTools.h"

namespace tamo::TOOLS {
namespace {

// One part as a whole finite decimal number ("1.5", " -3", "+2", "1e3"), or nothing.
std::optional<float> ParseNumber(std::string_view part) {
  part = engine::TrimmedView(part);
  // std::from_chars accepts a minus but no plus, so "+2" is read as "2". "+-2" keeps its plus and
  // is therefore refused.
  if (part.size() > 1 && part.front() == '+' && part[1] != '-') part.remove_prefix(1);
  if (part.empty()) return std::nullopt;
  float value = 0;
  auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  // The end check refuses trailing text such as "1.5x"; the finite check refuses "inf" and "nan",
  // which from_chars itself accepts.
  if (error != std::errc() || end != part.data() + part.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The parts between the separating commas of the text inside the brackets.
std::vector<std::string_view> SplitAtCommas(std::string_view inner) {
  std::vector<std::string_view> parts;
  for (;;) {
    size_t comma = inner.find(',');
    // Without a comma the count is npos and takes the whole rest. Empty parts are kept: "1,,2"
    // gives three, and empty text gives one. The parts are views into the caller's text.
    parts.push_back(inner.substr(0, comma));
    if (comma == std::string_view::npos) break;
    inner.remove_prefix(comma + 1);
  }
  return parts;
}

// The lenient reading shared by both parsers: the first N parts, 0 where a part is
// missing or unreadable.
template <size_t N>
std::array<float, N> ParseParts(std::string_view text) {
  std::array<float, N> values{};
  text = engine::TrimmedView(text);
  // Shorter text would make size() - 2 below wrap around.
  if (text.size() < 2) return values;
  std::vector<std::string_view> parts = SplitAtCommas(text.substr(1, text.size() - 2));
  // With N = 3, "(1, x)" gives 1, 0, 0: the second part is unreadable and the third missing.
  for (size_t i = 0; i < N && i < parts.size(); ++i) values[i] = ParseNumber(parts[i]).value_or(0.f);
  return values;
}

}  // namespace

engine::Vector3 ParseVector3FromString(std::string_view text) {
  auto v = ParseParts<3>(text);
  return {v[0], v[1], v[2]};
}

engine::Quaternion ParseQuaternionFromSTring(std::string_view text) {
  auto v = ParseParts<4>(text);
  return {v[0], v[1], v[2], v[3]};
}

std::optional<std::vector<float>> TryParseFloats(std::string_view text) {
  text = engine::TrimmedView(text);
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return std::nullopt;
  std::string_view inner = text.substr(1, text.size() - 2);
  std::vector<float> numbers;
  // Splitting empty text yields one empty part, which would make "()" fail instead of giving no
  // numbers.
  if (engine::TrimmedView(inner).empty()) return numbers;
  for (std::string_view part : SplitAtCommas(inner)) {
    std::optional<float> number = ParseNumber(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  return numbers;
}

std::optional<engine::Vector2> TryParseVector2(std::string_view text) {
  std::optional<std::vector<float>> numbers = TryParseFloats(text);
  // "(1, 2, 3)" passes the strict parser but has three numbers, so it is refused here rather than
  // cut to two.
  if (!numbers || numbers->size() != 2) return std::nullopt;
  return engine::Vector2{(*numbers)[0], (*numbers)[1]};
}

}  // namespace tamo::TOOLS
