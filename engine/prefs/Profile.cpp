/*
 * Builds the path of a profile's preferences file and finds the configuration root from the
 * environment or the password database. A refused name yields an empty path, which
 * PreferencesStore takes as memory only, so a caller that wants to report a bad name must check it
 * first.
 */
#include "engine/prefs/Profile.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace tamo::engine {

bool IsValidProfileName(std::string_view profile) {
  if (profile.empty() || profile.size() > 64) return false;
  return std::all_of(profile.begin(), profile.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::filesystem::path PreferencesPath(std::string_view profile, const std::filesystem::path& configRoot) {
  if (!IsValidProfileName(profile)) return {};
  return configRoot / "tamo" / std::filesystem::path(profile) / "preferences.json";
}

std::filesystem::path DefaultConfigRoot() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr) {
    std::filesystem::path root(xdg);
    // An empty or relative value falls through to HOME.
    if (root.is_absolute()) return root;
  }
  // A relative home would put the preferences wherever the game happens to be started.
  if (const char* home = std::getenv("HOME"); home != nullptr) {
    std::filesystem::path root(home);
    if (root.is_absolute()) return root / ".config";
  }
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no suggestion.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  int result = 0;
  // The suggested size is only a hint; an entry with long fields needs a larger buffer.
  while ((result = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (size_t{1} << 20)) {
    // Doubling ends once the buffer reaches 1 MiB; the lookup then counts as failed.
    buffer.resize(buffer.size() * 2);
  }
  // pw_dir points into buffer, so it is copied into a path before buffer goes away.
  if (result == 0 && found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return std::filesystem::path(found->pw_dir) / ".config";
  }
  return ".config";
}

}  // namespace tamo::engine
