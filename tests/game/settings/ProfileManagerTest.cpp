/*
 * Checks how a player's identity is chosen, stored and kept. The first read takes the device's
 * identifier, or generates one if there is none, and writes it to the preferences; later reads
 * return the stored value. The support id is derived from that identity, while the secret is kept
 * in a separate file. Restarts are played out by building a second runtime on the same preferences
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "SettingsTestSupport.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferencesStore.h"
#include "game/settings/ProfileManager.h"

namespace tamo {
namespace {

using engine::LogCapture;
using engine::Runtime;
using engine::RuntimeConfig;
using testing_settings::TempFolder;

// Accepts FID_ followed by a random (version 4) UUID in lower case: the third group starts with 4
// and the fourth with 8, 9, a or b. regex_match needs the whole text to fit, so extra characters
// fail.
bool IsFallbackIdentity(const std::string& id) {
  const std::regex pattern("FID_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  return std::regex_match(id, pattern);
}

TEST(ProfileManagerTest, FirstReadStoresTheDeviceIdentifierAndLaterReadsReturnIt) {
  Runtime runtime;
  runtime.Device().SetDeviceUniqueIdentifier("0123456789abcdef0123456789abcdef");
  // Shows that creating a runtime stores no identity; the first read does.
  EXPECT_FALSE(runtime.Prefs().HasKey("playerID"));

  std::string first = ProfileManager::PlayerId(runtime);
  EXPECT_EQ(first, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(runtime.Prefs().GetString("playerID"), first);

  // The identity is kept even if the device starts reporting something else.
  runtime.Device().SetDeviceUniqueIdentifier("ffffffffffffffffffffffffffffffff");
  EXPECT_EQ(ProfileManager::PlayerId(runtime), first);
}

TEST(ProfileManagerTest, ADeviceWithoutIdentifierGetsAGeneratedOne) {
  // Both values count as having no identifier. Each gets a fresh runtime, so the second starts
  // without a stored identity.
  for (std::string unknown : {"n/a", ""}) {
    Runtime runtime;
    runtime.Device().SetDeviceUniqueIdentifier(unknown);
    std::string id = ProfileManager::PlayerId(runtime);
    EXPECT_TRUE(IsFallbackIdentity(id)) << id;
    EXPECT_EQ(ProfileManager::PlayerId(runtime), id) << "generated once";
    EXPECT_EQ(runtime.Prefs().GetString("playerID"), id);
  }
}

TEST(ProfileManagerTest, SupportIdIsTheIdentityWithItsPrefix) {
  Runtime runtime;
  runtime.Device().SetDeviceUniqueIdentifier("n/a");
  std::string id = ProfileManager::PlayerId(runtime);
  EXPECT_EQ(ProfileManager::SupportId(runtime), "SID_" + id);
  EXPECT_EQ(ProfileManager::SupportId(runtime), ProfileManager::SupportId(runtime));

  // Replacing the stored identity changes the support id at once, so it is worked out from the
  // store on each call.
  runtime.Prefs().SetString("playerID", "another");
  EXPECT_EQ(ProfileManager::SupportId(runtime), "SID_another");
}

TEST(ProfileManagerTest, StaticAccessUsesTheCurrentRuntime) {
  Runtime a;
  Runtime b;
  a.Device().SetDeviceUniqueIdentifier("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
  b.Device().SetDeviceUniqueIdentifier("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
  // Makes b current although both runtimes exist; the last check shows that a was not touched.
  Runtime::Scope scope(b);
  EXPECT_EQ(ProfileManager::PlayerId(), "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
  EXPECT_EQ(ProfileManager::SupportId(), "SID_bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
  EXPECT_FALSE(a.Prefs().HasKey("playerID"));
}

TEST(ProfileManagerTest, TheIdentitySurvivesARestart) {
  TempFolder folder;
  RuntimeConfig config;
  config.preferencesFile = folder.Path() / "default" / "preferences.json";
  std::string id;
  {
    // Destroyed at the end of the block, before the second runtime opens the same file.
    Runtime runtime(config);
    runtime.Device().SetDeviceUniqueIdentifier("n/a");
    id = ProfileManager::PlayerId(runtime);
    // No one saves the store afterwards: the identity must already be on disk.
  }
  config.seed = 99;  // a generated identity must not be generated again
  Runtime restarted(config);
  restarted.Device().SetDeviceUniqueIdentifier("n/a");
  EXPECT_EQ(ProfileManager::PlayerId(restarted), id);
}

TEST(ProfileManagerTest, TwoProfilesOnOneMachineAreTwoPlayers) {
  TempFolder folder;
  std::filesystem::path machineId = folder.Path() / "machine-id";
  // The unnamed stream closes at the end of this statement, so the file is complete before any
  // runtime reads it. The newline must not become part of an identity.
  std::ofstream(machineId) << "5f0c2a7e9b1d4c3a8e6f7a0b1c2d3e4f\n";

  // Each call is a separate run: the preferences folder depends on the profile, the machine file
  // is shared by all. Only the profile can therefore make two identities differ.
  auto identityOf = [&](const std::string& profile) {
    RuntimeConfig config;
    config.profile = profile;
    config.preferencesFile = folder.Path() / profile / "preferences.json";
    Runtime runtime(config);
    runtime.Device().SetMachineIdFile(machineId);
    return ProfileManager::PlayerId(runtime);
  };
  std::string alice = identityOf("alice");
  std::string bob = identityOf("bob");
  EXPECT_NE(alice, bob);
  EXPECT_EQ(alice.size(), 32u);
  EXPECT_EQ(bob.size(), 32u);
  // A third run on alice's existing preferences, after bob's, must still give her first identity.
  EXPECT_EQ(identityOf("alice"), alice) << "each profile keeps its own";
}

TEST(ProfileManagerTest, AnUnreadableStoredIdentityIsReplacedWithAWarning) {
  Runtime runtime;
  LogCapture log(runtime.Log());
  runtime.Device().SetDeviceUniqueIdentifier("0123456789abcdef0123456789abcdef");
  // A number where a text is expected stands for a damaged entry.
  runtime.Prefs().SetInt("playerID", 7);
  EXPECT_EQ(ProfileManager::PlayerId(runtime), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(log.Count("stored player identity is not a usable text"), 1u);
  EXPECT_EQ(ProfileManager::PlayerId(runtime), "0123456789abcdef0123456789abcdef");
  // Still one warning: the first read overwrote the bad entry, so the second finds a usable one.
  EXPECT_EQ(log.Count("stored player identity is not a usable text"), 1u);
}

TEST(ProfileManagerTest, TheSecretLivesBesideThePreferencesInAFileOfItsOwn) {
  TempFolder folder;
  RuntimeConfig config;
  config.preferencesFile = folder.Path() / "preferences.json";
  std::string secret;
  {
    Runtime runtime(config);
    ProfileManager::PlayerId(runtime);
    // Copied, because the text is needed after this runtime is gone.
    secret = ProfileManager::Secret(runtime);
    EXPECT_EQ(secret.size(), 32u);
    // Comparing addresses shows that both calls return the same object and not just equal text.
    EXPECT_EQ(&ProfileManager::Secret(runtime), &ProfileManager::Secret(runtime));  // read once a run
    // Saved here so that the search below has a file to look through.
    ASSERT_TRUE(runtime.Prefs().Save());
  }
  std::ifstream prefs(folder.Path() / "preferences.json");
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string stored((std::istreambuf_iterator<char>(prefs)), std::istreambuf_iterator<char>());
  EXPECT_EQ(stored.find(secret), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "identity.key"));
  // The next run of the same profile proves itself with the same secret.
  Runtime again(config);
  EXPECT_EQ(ProfileManager::Secret(again), secret);
}

}  // namespace
}  // namespace tamo
