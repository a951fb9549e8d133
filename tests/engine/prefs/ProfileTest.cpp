/*
 * Checks the path from a profile name to its preferences file: the name is judged first, then
 * joined to a config root as root/tamo/name/preferences.json. The root itself comes from the
 * environment, so the last test sets variables through a scoped guard that restores them. The
 * environment belongs to the whole process, so no other thread may use it while these tests run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/prefs/Profile.h"

namespace tamo::engine {
namespace {

TEST(ProfileTest, ProfileNamesAreCheckedBeforeTheyBecomeFolders) {
  struct Case {
    std::string name;
    bool valid;
  };
  // Lengths 64 and 65 sit on either side of the limit. The NUL case passes its length, 5, because
  // a bare literal would stop after three letters and lose the byte under test.
  const Case cases[] = {
      {"default", true},
      {"Alice_2", true},
      {"bot-7", true},
      {"a", true},
      {std::string(64, 'x'), true},
      {"", false},
      {std::string(65, 'x'), false},
      {".", false},
      {"..", false},
      {"../etc", false},
      {"a/b", false},
      {"a\\b", false},
      {"with space", false},
      {"tab\t", false},
      {"caf\xc3\xa9", false},
      {std::string("nul\0x", 5), false},
      {"~root", false},
      {"$HOME", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidProfileName(c.name), c.valid) << '"' << c.name << '"';
}

TEST(ProfileTest, PreferencesPathIsOneFolderPerProfile) {
  EXPECT_EQ(PreferencesPath("default", "/home/u/.config"),
            std::filesystem::path("/home/u/.config/tamo/default/preferences.json"));
  EXPECT_EQ(PreferencesPath("bot-2", "/cfg"), std::filesystem::path("/cfg/tamo/bot-2/preferences.json"));
  EXPECT_NE(PreferencesPath("a", "/cfg"), PreferencesPath("b", "/cfg"));
  // A refused name gives an empty path. Joined blindly, "../other" would lead to
  // /cfg/tamo/../other, which is /cfg/other.
  EXPECT_TRUE(PreferencesPath("../other", "/cfg").empty());
  EXPECT_TRUE(PreferencesPath("", "/cfg").empty());
}

// Sets an environment variable for one scope and puts the old value back.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : _name(name) {
    // Copied into a string before the change, since setenv and unsetenv may invalidate what getenv
    // returned.
    if (const char* old = std::getenv(name)) _old = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvironmentVariable() {
    if (_old) {
      setenv(_name, _old->c_str(), 1);
    } else {
      unsetenv(_name);
    }
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the guard; the string literals used here
  // do.
  const char* _name;
  // Empty means the variable was not set, which differs from being set to "": the destructor then
  // unsets it.
  std::optional<std::string> _old;
};

TEST(ProfileTest, ConfigRootFollowsTheUsualVariables) {
  {
    EnvironmentVariable xdg("XDG_CONFIG_HOME", "/xdg/config");
    EnvironmentVariable home("HOME", "/home/someone");
    EXPECT_EQ(DefaultConfigRoot(), std::filesystem::path("/xdg/config"));
  }
  {
    // A relative value is passed over as if it were unset, and HOME decides.
    EnvironmentVariable xdg("XDG_CONFIG_HOME", "relative/config");
    EnvironmentVariable home("HOME", "/home/someone");
    EXPECT_EQ(DefaultConfigRoot(), std::filesystem::path("/home/someone/.config"));
  }
  {
    EnvironmentVariable xdg("XDG_CONFIG_HOME", nullptr);
    EnvironmentVariable home("HOME", "/home/someone");
    EXPECT_EQ(DefaultConfigRoot(), std::filesystem::path("/home/someone/.config"));
  }
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // compile.
  for (const char* badHome : {static_cast<const char*>(nullptr), "", "relative-home"}) {
    EnvironmentVariable xdg("XDG_CONFIG_HOME", "");
    EnvironmentVariable home("HOME", badHome);
    std::filesystem::path root = DefaultConfigRoot();
    // Taken from the password database then; never relative to where the game starts.
    EXPECT_NE(root, std::filesystem::path("relative-home/.config"));
    EXPECT_EQ(root.filename(), ".config");
  }
}

}  // namespace
}  // namespace tamo::engine
