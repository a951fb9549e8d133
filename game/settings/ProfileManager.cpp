/*
 * Gives a player a lasting text identity and a secret. The identity lives in the preferences
 * store: the first request creates and saves it, and later ones read it back. The secret is held
 * in the runtime's services, filled on first use or put there beforehand by SetSecret. The support
 * id is derived from the identity on each call, so asking for it can also create the identity.
 */
#include "game/settings/ProfileManager.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Guid.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/prefs/ProfileSecret.h"
#include "game/settings/PreferencesKeys.h"

namespace tamo {
namespace {

struct ProfileSecretState {
  std::string secret;
};

std::string NewIdentity(engine::Runtime& runtime) {
  std::string deviceId = runtime.Device().DeviceUniqueIdentifier();
  // The unknown marker is the same text wherever it is reported, so using it as an identity would
  // merge players; a GUID takes its place.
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

const std::string& ProfileManager::Secret(engine::Runtime& runtime) {
  ProfileSecretState& state = runtime.GetServices().Get<ProfileSecretState>();
  // Empty means not obtained yet. The returned reference is to this shared state, so a later
  // SetSecret changes the text behind it.
  if (!state.secret.empty()) return state.secret;
  const std::filesystem::path& prefs = runtime.Prefs().File();
  // With no preferences file there is no folder to keep a secret in, so a random one serves for as
  // long as this state lives.
  if (prefs.empty()) {
    state.secret = engine::RandomBytes(engine::ProfileSecretSize);
    return state.secret;
  }
  std::string problem;
  // A reported problem is only logged; whatever secret came back is still kept and returned.
  state.secret = engine::LoadOrCreateProfileSecret(prefs.parent_path(), &problem);
  if (!problem.empty()) runtime.Log().Write(engine::LogType::Warning, problem);
  return state.secret;
}

bool ProfileManager::SetSecret(engine::Runtime& runtime, std::string secret) {
  // The size is checked before the state is touched, so a refused secret leaves the earlier one in
  // place.
  if (secret.size() != engine::ProfileSecretSize) return false;
  runtime.GetServices().Get<ProfileSecretState>().secret = std::move(secret);
  return true;
}

std::string ProfileManager::SupportId() { return SupportId(engine::Runtime::current()); }

std::string ProfileManager::SupportId(engine::Runtime& runtime) { return "SID_" + PlayerId(runtime); }

}  // namespace tamo
