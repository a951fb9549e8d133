#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace tamo {

// Text parsers for vectors and quaternions written as "(a, b, c)", the text form the
// engine's vectors print.
namespace TOOLS {

// Drops the first and the last character (the parentheses), splits the rest at each
// comma and reads the first three parts as decimal numbers into x, y, z. Parts may carry
// spaces around the number. A part that is missing or is not a finite number reads as
// 0; parts after the third are ignored. Never fails.
engine::Vector3 ParseVector3FromString(std::string_view text);

// The same with four parts into x, y, z, w; missing or unreadable parts read as 0, so
// text without four numbers gives no usable rotation (check with TryParseFloats first).
engine::Quaternion ParseQuaternionFromSTring(std::string_view text);

// The strict form: the numbers of "(a, b, ...)" when the text is wrapped in parentheses
// (spaces around it allowed) and every part is a finite decimal number; nothing
// otherwise. "()" gives no numbers.
std::optional<std::vector<float>> TryParseFloats(std::string_view text);

// A two-component vector exactly as Vector2::ToString writes it: "(x, y)".
std::optional<engine::Vector2> TryParseVector2(std::string_view text);

}  // namespace TOOLS
}  // namespace tamo
