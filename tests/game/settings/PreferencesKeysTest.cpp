/*
 * Pins the preference keys to their stored names, defaults and text form, so that saved settings
 * stay readable. Values go through the typed read and write helpers, while the store is also
 * accessed by literal name to check what is really kept there.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/LogSink.h"
#include "engine/prefs/PreferencesStore.h"
#include "game/settings/PreferencesKeys.h"

namespace tamo {
namespace {

using engine::LogSink;
using engine::PreferencesStore;

TEST(PreferencesKeysTest, EveryKeyIsListedOnceUnderItsStoredName) {
  // A set drops duplicates, so equal sizes mean that no name is listed twice.
  std::set<std::string_view> names(PreferencesKeys::All.begin(), PreferencesKeys::All.end());
  EXPECT_EQ(names.size(), PreferencesKeys::All.size());
  for (std::string_view name :
       {"playerID", "Player_MoveSpeed", "Camera_Offset", "HighestRoom", "MusicVolume", "SfxVolume",
        "MenuVolume", "AllowMusic", "AllowSounds", "GDPRSeen", "AllowAnalytics"})
    EXPECT_TRUE(names.contains(name)) << name;
}

TEST(PreferencesKeysTest, AbsentKeysReadAsTheirDefaults) {
  LogSink log;
  PreferencesStore store({}, log);
  // Nothing has been written, so each read falls back to the key's own default; GDPRSeen is the
  // one boolean here that starts false.
  EXPECT_EQ(ReadInt(store, PreferencesKeys::HighestRoom), 0);
  EXPECT_EQ(ReadFloat(store, PreferencesKeys::MusicVolume), 1.f);
  EXPECT_EQ(ReadFloat(store, PreferencesKeys::SfxVolume), 1.f);
  EXPECT_EQ(ReadFloat(store, PreferencesKeys::MenuVolume), 1.f);
  EXPECT_TRUE(ReadBool(store, PreferencesKeys::AllowMusic));
  EXPECT_TRUE(ReadBool(store, PreferencesKeys::AllowSounds));
  EXPECT_FALSE(ReadBool(store, PreferencesKeys::GDPRSeen));
  EXPECT_TRUE(ReadBool(store, PreferencesKeys::AllowAnalytics));
}

TEST(PreferencesKeysTest, BooleansAreStoredAsTrueAndFalseTexts) {
  LogSink log;
  PreferencesStore store({}, log);
  WriteBool(store, PreferencesKeys::AllowMusic, false);
  // The literal name bypasses the key constant, so a renamed key fails here.
  EXPECT_EQ(store.GetString("AllowMusic"), "False");
  EXPECT_FALSE(ReadBool(store, PreferencesKeys::AllowMusic));
  WriteBool(store, PreferencesKeys::GDPRSeen, true);
  EXPECT_EQ(store.GetString("GDPRSeen"), "True");
  EXPECT_TRUE(ReadBool(store, PreferencesKeys::GDPRSeen));
}

TEST(PreferencesKeysTest, StoredBooleanTextsAreReadLeniently) {
  struct Case {
    std::string stored;
    bool expected;  // for a key whose default is true
  };
  // Case and surrounding spaces are ignored, as " FALSE " shows. Text that is neither word, such
  // as "0" or "nope", gives the default. Because that default is true, a false result can come
  // only from the stored text.
  const std::vector<Case> cases = {{"True", true}, {"False", false}, {"false", false}, {" FALSE ", false},
                                   {"true", true}, {"0", true},      {"", true},       {"nope", true}};
  LogSink log;
  PreferencesStore store({}, log);
  for (const Case& c : cases) {
    store.SetString("AllowSounds", c.stored);
    EXPECT_EQ(ReadBool(store, PreferencesKeys::AllowSounds), c.expected) << '"' << c.stored << '"';
  }
  // A value of another type is treated like unknown text: the 0 does not mean false.
  store.SetInt("AllowSounds", 0);  // not a text at all
  EXPECT_TRUE(ReadBool(store, PreferencesKeys::AllowSounds));
}

}  // namespace
}  // namespace tamo
