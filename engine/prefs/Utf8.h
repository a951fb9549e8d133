#pragma once

#include <string_view>

namespace tamo::engine {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. JSON text must
// be UTF-8, so whatever goes into a JSON file is checked with this first.
bool IsValidUtf8(std::string_view text);

}  // namespace tamo::engine
