#include "engine/content/ContentAddress.h"

#include <system_error>

namespace tamo::engine {

namespace {
constexpr size_t kMaxAddressLength = 256;

bool IsAddressChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '/' ||
         c == '.' || c == '-';
}

bool Fail(std::string* reason, std::string text) {
  if (reason) *reason = std::move(text);
  return false;
}

bool IsRegularFile(const std::filesystem::path& path) {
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
  if (root.empty() || !IsValidAddress(address)) return std::nullopt;
  std::string json = std::string(address) + ".json";
  if (IsRegularFile(root / json)) return ResolvedAddress{root / json, json, true};
  std::string plain(address);
  if (IsRegularFile(root / plain)) {
    bool isJson = plain.size() > 5 && plain.ends_with(".json");
    return ResolvedAddress{root / plain, plain, isJson};
  }
  return std::nullopt;
}

}  // namespace tamo::engine
