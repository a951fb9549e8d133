/*
 * Builds number text with std::to_chars, which ignores the locale, so the decimal separator stays
 * a point.
 */
#include "engine/math/FloatText.h"

#include <charconv>

namespace tamo::engine {

void AppendFloat(std::string& out, float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating null, so result.ptr marks the end.
  out.append(buffer, result.ptr);
}

std::string FloatTuple(std::initializer_list<float> values) {
  std::string out = "(";
  bool first = true;
  for (const float v : values) {
    if (!first) out += ", ";
    first = false;
    AppendFloat(out, v);
  }
  out += ')';
  return out;
}

}  // namespace tamo::engine
