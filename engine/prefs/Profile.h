#pragma once

#include <filesystem>
#include <string_view>

namespace tamo::engine {

inline constexpr std::string_view DefaultProfileName = "default";

// A profile name becomes a folder name, and it comes from the command line: 1 to 64 of
// A-Z, a-z, 0-9, '_' and '-', so it can never name another folder.
bool IsValidProfileName(std::string_view profile);

// <configRoot>/tamo/<profile>/preferences.json; empty for an invalid profile name.
std::filesystem::path PreferencesPath(std::string_view profile, const std::filesystem::path& configRoot);

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config when $HOME is absolute,
// else the user's home from the password database (".config" as a last resort);
// read afresh on every call.
std::filesystem::path DefaultConfigRoot();

}  // namespace tamo::engine
