#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tamo::engine {

// Content addresses are paths under the content root without the ".json" of JSON files.
// They can arrive from the network, so only plain relative paths pass: letters, digits
// and "_/.-", no absolute paths, no "." or ".." segments, no empty segments.
bool IsValidAddress(std::string_view address, std::string* reason = nullptr);

// Where an address's content lives: "<root>/<address>.json" if that file exists, else
// "<root>/<address>" if that exists; nothing when the address is bad or nothing is there.
struct ResolvedAddress {
  std::filesystem::path file;
  std::string relative;  // the file relative to the root, for messages
  bool isJson = false;
};
std::optional<ResolvedAddress> ResolveAddress(const std::filesystem::path& root, std::string_view address);

// Reads a whole content file (at most 64 MiB); false with a message naming `relative`.
bool ReadContentFile(const std::filesystem::path& file, const std::string& relative, std::string& text,
                     std::string& error);

}  // namespace tamo::engine
