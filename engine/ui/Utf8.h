#pragma once

#include <string>
#include <string_view>

namespace tamo::engine {

// UTF-8 text to code points; a malformed sequence reads as U+FFFD, one per bad byte.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace tamo::engine
