/*
 * Turns content addresses into files and reads them. ResolveAddress puts an address through
 * IsValidAddress before it touches the disk, then tries two possible file names; ReadContentFile
 * takes a path found that way and loads it whole.
 */
#include "engine/content/ContentAddress.h"

#include <fstream>
#include <system_error>

namespace tamo::engine {

namespace {
constexpr size_t kMaxAddressLength = 256;

bool IsAddressChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '/' ||
         c == '.' || c == '-';
}

// Returns false so that a check can set its reason and leave in one statement; `reason` may be
// null.
bool Fail(std::string* reason, std::string text) {
  if (reason) *reason = std::move(text);
  return false;
}

bool IsRegularFile(const std::filesystem::path& path) {
  // The error_code overload does not throw on a file system error; a path that can't be examined
  // counts as no file.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}
}  // namespace

bool IsValidAddress(std::string_view address, std::string* reason) {
  if (address.empty()) return Fail(reason, "empty address");
  if (address.size() > kMaxAddressLength) return Fail(reason, "address longer than 256 characters");
  for (char c : address)
    if (!IsAddressChar(c)) return Fail(reason, "only letters, digits and _ / . - are allowed");
  if (address.front() == '/') return Fail(reason, "absolute paths are not allowed");
  size_t start = 0;
  // The `<=` catches a trailing slash: for "a/" the second pass starts at 2, which is the size,
  // and finds an empty segment.
  while (start <= address.size()) {
    size_t end = address.find('/', start);
    if (end == std::string_view::npos) end = address.size();
    std::string_view segment = address.substr(start, end - start);
    if (segment.empty()) return Fail(reason, "empty path segment");
    if (segment == "." || segment == "..") return Fail(reason, "'.' and '..' segments are not allowed");
    start = end + 1;
  }
  return true;
}

std::optional<ResolvedAddress> ResolveAddress(const std::filesystem::path& root, std::string_view address) {
  // An empty root is refused, as the address would otherwise resolve against the working
  // directory.
  if (root.empty() || !IsValidAddress(address)) return std::nullopt;
  std::string json = std::string(address) + ".json";
  if (IsRegularFile(root / json)) return ResolvedAddress{root / json, json, true};
  std::string plain(address);
  if (IsRegularFile(root / plain)) {
    // An address may spell out the extension: "skills/a.json" is first tried as
    // "skills/a.json.json", then found here, still as JSON.
    bool isJson = plain.size() > 5 && plain.ends_with(".json");
    return ResolvedAddress{root / plain, plain, isJson};
  }
  return std::nullopt;
}

bool ReadContentFile(const std::filesystem::path& file, const std::string& relative, std::string& text,
                     std::string& error) {
  constexpr std::uintmax_t kMaxBytes = 64u << 20;
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = relative + ": cannot read: " + ec.message();
    return false;
  }
  if (size > kMaxBytes) {
    error = relative + ": file larger than 64 MiB";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = relative + ": cannot open";
    return false;
  }
  text.assign(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // The size was taken before opening, so a file that shrank since then reads short and fails.
  if (in.gcount() != static_cast<std::streamsize>(size)) {
    error = relative + ": read failed";
    return false;
  }
  return true;
}

}  // namespace tamo::engine
