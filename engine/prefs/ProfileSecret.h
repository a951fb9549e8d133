#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace tamo::engine {

inline constexpr std::size_t ProfileSecretSize = 32;
inline constexpr const char* ProfileSecretFileName = "identity.key";

// A profile's secret: 32 random bytes that prove the profile's player identity to a host.
// It lives in a file of its own in the profile's folder (so the preferences table keeps
// exactly its keys), readable and writable by the user alone; it is never logged or shown.
//
// Reads the folder's secret, or makes one when there is none or the stored one is damaged
// (not 32 bytes). A file others can read is narrowed to the user. When the secret cannot
// be stored, a fresh one is still returned for this run and *problem says why.
std::string LoadOrCreateProfileSecret(const std::filesystem::path& folder, std::string* problem);

// Bytes from the system's random source (never the device's seeded one): secrets and keys.
std::string RandomBytes(std::size_t count);

}  // namespace tamo::engine
