/*
 * Loads a profile's secret from its key file, or draws a new one and stores it through
 * WriteFileDurably. The caller gets a usable secret in either case; *problem is a report, not a
 * sign that nothing was returned.
 */
#include "engine/prefs/ProfileSecret.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "engine/prefs/DurableFile.h"

namespace tamo::engine {
namespace {

constexpr std::filesystem::perms OwnerOnly =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

bool ReadWhole(const std::filesystem::path& file, std::string& content) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reaching the end of the file is normal here; only a read error counts as failure.
  return !in.bad();
}

void NarrowToOwner(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (ec) return;
  // Acts only on bits beyond owner read and write: 0644 becomes 0600, while 0600 and 0400 stay as
  // they are. A failure to change them is ignored.
  if ((status.permissions() & ~OwnerOnly) != std::filesystem::perms::none)
    std::filesystem::permissions(file, OwnerOnly, std::filesystem::perm_options::replace, ec);
}

}  // namespace

std::string RandomBytes(std::size_t count) {
  std::string secret(count, '\0');
  size_t filled = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // carries on from filled.
  while (filled < secret.size()) {
    ssize_t got = getrandom(secret.data() + filled, secret.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    filled += static_cast<size_t>(got);
  }
  if (filled < secret.size()) {
    // No getrandom (very old kernels): the standard library's device source instead.
    std::random_device device;
    // Overwrites the whole string, including bytes getrandom had already filled.
    for (char& byte : secret) byte = static_cast<char>(device() & 0xFF);
  }
  return secret;
}

std::string LoadOrCreateProfileSecret(const std::filesystem::path& folder, std::string* problem) {
  const std::filesystem::path file = folder / ProfileSecretFileName;
  std::string stored;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    if (ReadWhole(file, stored) && stored.size() == ProfileSecretSize) {
      NarrowToOwner(file);
      return stored;
    }
    // Stays set even when the replacement is stored; if storing fails, the message below takes its
    // place.
    if (problem)
      *problem = "the profile's identity key " + file.string() + " is damaged; a new one replaces it";
  }
  std::string secret = RandomBytes(ProfileSecretSize);
  std::string error;
  // The temporary file of the durable write is created for the user alone, so the secret is
  // never readable by others, not even for a moment.
  if (!WriteFileDurably(file, secret, {}, &error)) {
    if (problem)
      *problem = "the profile's identity key cannot be stored in " + folder.string() + ": " + error;
    return secret;
  }
  NarrowToOwner(file);
  return secret;
}

}  // namespace tamo::engine
