/*
 * Checks that a profile's secret is made on the first call, kept in a file in the given folder and
 * returned unchanged afterwards. Problems are reported through a text beside the result, so a
 * caller gets a usable secret even when something went wrong.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/prefs/ProfileSecret.h"
#include "tests/engine/prefs/TempFolder.h"

namespace tamo::engine {
namespace {

namespace fs = std::filesystem;
// Compared for equality below, so one extra permission bit fails the test.
constexpr fs::perms OwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

fs::perms PermissionsOf(const fs::path& file) { return fs::status(file).permissions() & fs::perms::mask; }

TEST(ProfileSecretTest, IsMadeOnceForTheUserAloneAndReadBackAfterwards) {
  testing::TempFolder folder;
  std::string problem;
  const std::string secret = LoadOrCreateProfileSecret(folder.Path(), &problem);
  EXPECT_TRUE(problem.empty()) << problem;
  EXPECT_EQ(secret.size(), ProfileSecretSize);
  const fs::path file = folder / ProfileSecretFileName;
  EXPECT_EQ(testing::ReadFile(file), secret);
  EXPECT_EQ(PermissionsOf(file), OwnerOnly);
  EXPECT_EQ(LoadOrCreateProfileSecret(folder.Path(), &problem), secret);
  // Another profile (another folder) has a secret of its own.
  testing::TempFolder other;
  EXPECT_NE(LoadOrCreateProfileSecret(other.Path(), &problem), secret);
}

TEST(ProfileSecretTest, ADamagedKeyIsReplacedAndAReadableOneIsNarrowedToTheUser) {
  testing::TempFolder folder;
  const fs::path file = folder / ProfileSecretFileName;
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the secret is loaded.
  std::ofstream(file, std::ios::binary) << "too short";
  std::string problem;
  const std::string secret = LoadOrCreateProfileSecret(folder.Path(), &problem);
  // The replacement is not silent: the text is filled in although the returned secret is valid.
  EXPECT_NE(problem.find("damaged"), std::string::npos) << problem;
  EXPECT_EQ(secret.size(), ProfileSecretSize);
  EXPECT_EQ(testing::ReadFile(file), secret);

  // Widens the file from 0600 to 0644. The next load must restore 0600 and keep the secret, since
  // the contents were never damaged.
  fs::permissions(
      file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // Still holds the text about the damaged file, which would spoil the check for an empty one
  // below.
  problem.clear();
  EXPECT_EQ(LoadOrCreateProfileSecret(folder.Path(), &problem), secret);
  EXPECT_TRUE(problem.empty()) << problem;
  EXPECT_EQ(PermissionsOf(file), OwnerOnly);
}

TEST(ProfileSecretTest, AFolderThatCannotHoldItStillGivesASecretForThisRun) {
  testing::TempFolder folder;
  // A regular file blocks the path even for root, which permission bits would not.
  const fs::path blocked = folder / "not-a-folder";
  std::ofstream(blocked) << "a file where the profile's folder should be";
  std::string problem;
  EXPECT_EQ(LoadOrCreateProfileSecret(blocked, &problem).size(), ProfileSecretSize);
  EXPECT_NE(problem.find("cannot be stored"), std::string::npos) << problem;
}

}  // namespace
}  // namespace tamo::engine
