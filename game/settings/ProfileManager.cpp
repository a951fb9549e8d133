#include "game/settings/ProfileManager.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Guid.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferencesStore.h"
#include "game/settings/PreferencesKeys.h"

namespace tamo {
namespace {

std::string NewIdentity(engine::Runtime& runtime) {
  std::string deviceId = runtime.Device().DeviceUniqueIdentifier();
  if (deviceId.empty() || deviceId == engine::UnknownDeviceIdentifier)
    return "FID_" + engine::NewGuid(runtime.Rng().Engine());
  return deviceId;
}

}  // namespace

std::string ProfileManager::PlayerId() { return PlayerId(engine::Runtime::current()); }

std::string ProfileManager::PlayerId(engine::Runtime& runtime) {
  engine::PreferencesStore& prefs = runtime.Prefs();
  const std::string_view key = PreferencesKeys::PlayerId;
  if (prefs.HasKey(key)) {
    std::string stored = prefs.GetString(key);
    if (!stored.empty()) return stored;
    // Of another type or empty: no identity can be read from it, and an empty one would
    // merge this player with every other such player.
    runtime.Log().Write(engine::LogType::Warning,
                        "The stored player identity is not a usable text; a new one is created");
  }
  prefs.SetString(key, NewIdentity(runtime));
  prefs.Save();
  return prefs.GetString(key);
}

std::string ProfileManager::SupportId() { return SupportId(engine::Runtime::current()); }

std::string ProfileManager::SupportId(engine::Runtime& runtime) { return "SID_" + PlayerId(runtime); }

}  // namespace tamo
