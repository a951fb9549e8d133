#include "engine/prefs/Profile.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tamo::engine {

bool IsValidProfileName(std::string_view profile) {
  if (profile.empty() || profile.size() > 64) return false;
  return std::all_of(profile.begin(), profile.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

std::filesystem::path PreferencesPath(std::string_view profile, const std::filesystem::path& configRoot) {
  if (!IsValidProfileName(profile)) return {};
  return configRoot / "tamo" / std::filesystem::path(profile) / "preferences.json";
}

std::filesystem::path DefaultConfigRoot() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr) {
    std::filesystem::path root(xdg);
    if (root.is_absolute()) return root;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home) / ".config";
  }
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
    return std::filesystem::path(found->pw_dir) / ".config";
  }
  return ".config";
}

}  // namespace tamo::engine
