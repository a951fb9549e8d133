#pragma once

#include <string>

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// The player's identity: a string created once per installation (per profile) and kept
// in the device's preferences store. It keys the player's match record and the credit
// for its kills, so it never changes once stored.
//
// All of its state is the device's preferences; the calls without a runtime act on the
// runtime stepping on this thread.
class ProfileManager {
 public:
  ProfileManager() = delete;

  // The stored "playerID". On first use it is the device's unique identifier, or "FID_"
  // and a new GUID when the device has none; it is stored and saved at once, so it
  // survives a restart even if the game never saves again.
  static std::string PlayerId();
  static std::string PlayerId(engine::Runtime& runtime);

  // The profile's secret that proves its identity to a host (32 bytes, kept beside the
  // preferences by the user alone; in memory when the preferences are). Read once per run.
  // Never log or show it.
  static const std::string& Secret(engine::Runtime& runtime);
  // A profile whose preferences live in memory (tools, tests) gets its secret from its
  // caller: 32 bytes, else refused (false).
  static bool SetSecret(engine::Runtime& runtime, std::string secret);

  // "SID_" followed by the identity: the support contact and the analytics user.
  static std::string SupportId();
  static std::string SupportId(engine::Runtime& runtime);
};

}  // namespace tamo
