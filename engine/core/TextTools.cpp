/*
 * Small text helpers: trimming without copying characters, and hex output.
 */
#include "engine/core/TextTools.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <boost/algorithm/string/trim.hpp>
#include <boost/range/iterator_range.hpp>

namespace tamo::engine {

std::string_view TrimmedView(std::string_view text) {
  // Only the range's bounds are copied, so the result points into the caller's text and must not
  // outlive it.
  auto range = boost::algorithm::trim_copy(boost::make_iterator_range(text.begin(), text.end()));
  return std::string_view(range.begin(), range.end());
}

// Bytes 10 and 255 give 0aff.
std::string ToHex(std::span<const std::uint8_t> bytes) { return fmt::format("{:02x}", fmt::join(bytes, "")); }

}  // namespace tamo::engine
