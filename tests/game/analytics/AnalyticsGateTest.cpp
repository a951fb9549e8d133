/*
 * Checks which analytics events end up in the analytics.jsonl file beside the preferences, and
 * what a written record holds. The fixture builds a runtime over an emptied folder and gives it a
 * settings manager, whose consent flag decides together with the collection switch whether an
 * event passes. The sending calls take no runtime argument, so a test first opens a scope on the
 * runtime it means, sends its events and then reads the file back as JSON lines.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/prefs/PreferencesStore.h"
#include "game/analytics/AnalyticsGate.h"
#include "game/settings/SettingsManager.h"

using namespace tamo;
using engine::Runtime;

namespace {

struct AnalyticsTest : ::testing::Test {
  // The test's name keeps tests of this fixture out of each other's files. The fixture is
  // constructed once per test, when current_test_info is already set.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("tamo-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<Runtime> runtime;
  SettingsManager* settings = nullptr;

  void SetUp() override {
    // Lines left by an earlier run under the same name would otherwise be counted by Records.
    std::filesystem::remove_all(folder);
    engine::RuntimeConfig config;
    config.preferencesFile = folder / "preferences.json";
    runtime = std::make_unique<Runtime>(config);
    settings = runtime->CreateObject("Settings")->AddComponent<SettingsManager>();
  }
  void TearDown() override {
    // The runtime goes before the folder, so it can't write to or hold open a file that is being
    // deleted.
    runtime.reset();
    std::filesystem::remove_all(folder);
  }
  std::vector<nlohmann::json> Records() {
    std::vector<nlohmann::json> records;
    // If nothing was recorded the file may not exist; the stream then fails at the first getline
    // and the result is empty, not an error.
    std::ifstream in(folder / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) records.push_back(nlohmann::json::parse(line));
    return records;
  }
};

}  // namespace

TEST_F(AnalyticsTest, RecordsEventsWithTheUserAndBlanklessParameterNames) {
  Runtime::Scope scope(*runtime);
  Analytics::SetUserId("SID_abc");
  // Arguments after the event name come in pairs of name and value. The space in "Skill Level"
  // becomes an underscore in the record, while the one in the value "Fire Rate" stays.
  Analytics::SendEvent("SKILL_ACQUIRED", "Skill", "Fire Rate", "Skill Level", "2");
  Analytics::SendUiCommand("StartHost", "HostButton", "{}", "");
  auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["event"], "SKILL_ACQUIRED");
  EXPECT_EQ(records[0]["user"], "SID_abc");
  EXPECT_EQ(records[0]["parameters"]["Skill"], "Fire Rate");
  EXPECT_EQ(records[0]["parameters"]["Skill_Level"], "2");
  EXPECT_EQ(records[1]["event"], "InputEvent");
  EXPECT_EQ(records[1]["parameters"]["methodName"], "StartHost");
  EXPECT_EQ(records[1]["parameters"]["callerName"], "HostButton");
}

TEST_F(AnalyticsTest, NothingPassesWithoutConsentOrCollection) {
  Runtime::Scope scope(*runtime);
  settings->AllowAnalytics = false;
  Analytics::SendEvent("MatchEnd", "Result", "VICTORY", "Room", "Room3");
  settings->AllowAnalytics = true;
  Analytics::SetCollectionEnabled(false);
  Analytics::SendEvent("MatchEnd", "Result", "VICTORY", "Room", "Room3");
  EXPECT_EQ(Analytics::RecordedCount(*runtime), 0);
  EXPECT_TRUE(Records().empty());
  Analytics::SetCollectionEnabled(true);
  // The two blocked events were dropped, not held back: after both switches are on, the file has
  // one record, not three.
  Analytics::SendEvent("MatchEnd", "Result", "VICTORY", "Room", "Room3");
  EXPECT_EQ(Records().size(), 1u);
}

TEST_F(AnalyticsTest, NoSettingsManagerMeansNoConsent) {
  // The fixture's runtime has a settings manager, so the test needs a second one without it and
  // opens the scope on that.
  Runtime bare;
  Runtime::Scope scope(bare);
  Analytics::SendEvent("MatchEnd", "Result", "DEFEAT", "Room", "Room1");
  EXPECT_FALSE(Analytics::IsAllowed(bare));
  EXPECT_EQ(Analytics::RecordedCount(bare), 0);
}

TEST_F(AnalyticsTest, IdleTimeOutStartsANewSession) {
  Runtime::Scope scope(*runtime);
  Analytics::SetIdleTimeout(10);
  Analytics::SendEvent("A", "p", "1", "q", "2");
  // Five idle seconds stay under the timeout of 10, so A and B share session 1. The eleven seconds
  // between B and C exceed it, and C opens session 2.
  runtime->StepFrames(5, 1.0);
  Analytics::SendEvent("B", "p", "1", "q", "2");
  runtime->StepFrames(11, 1.0);
  Analytics::SendEvent("C", "p", "1", "q", "2");
  auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["session"], 1);
  EXPECT_EQ(records[1]["session"], 1);
  EXPECT_EQ(records[2]["session"], 2);
}

// The consent stored by an earlier run decides from the first frame of the next one,
// whatever the scene's settings object was authored with.
TEST_F(AnalyticsTest, StoredConsentHoldsFromTheFirstFrameOfTheNextRun) {
  struct Case {
    const char* stored;  // nullptr: never answered
    bool authored;
    bool allowed;
  };
  // A stored "False" or "True" overrules the opposite authored value; with nothing stored the
  // authored value stands. An unreadable answer such as "maybe" gives no consent here.
  for (const Case& c : {Case{"False", true, false}, Case{"True", false, true}, Case{nullptr, true, true},
                        Case{"maybe", false, false}}) {
    SCOPED_TRACE(c.stored ? c.stored : "(absent)");
    runtime.reset();
    std::filesystem::remove_all(folder);
    {
      // The earlier runtime lives only in this block, so it is gone before the next one opens the
      // same preferences file.
      engine::RuntimeConfig config;
      config.preferencesFile = folder / "preferences.json";
      Runtime earlier(config);
      // Set in every case, also where no answer is stored, so that the cases differ only in
      // AllowAnalytics and the authored value.
      earlier.Prefs().SetString("GDPRSeen", "True");
      if (c.stored) earlier.Prefs().SetString("AllowAnalytics", c.stored);
      ASSERT_TRUE(earlier.Prefs().Save());
    }
    engine::RuntimeConfig config;
    config.preferencesFile = folder / "preferences.json";
    runtime = std::make_unique<Runtime>(config);
    Runtime::Scope scope(*runtime);
    runtime->BeginConstruction();
    settings = runtime->CreateObject("Settings")->AddComponent<SettingsManager>();
    settings->AllowAnalytics = c.authored;  // as the scene authors it, before the manager wakes
    runtime->EndConstruction();
    Analytics::SendUiCommand("StartHost", "HostButton", "{}", "");
    EXPECT_EQ(Analytics::IsAllowed(*runtime), c.allowed);
    EXPECT_EQ(Records().size(), c.allowed ? 1u : 0u);
  }
}
