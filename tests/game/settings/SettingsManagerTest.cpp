/*
 * Checks the settings manager frame by frame: what a load reads, what a save writes, how the two
 * queue, and how one instance per runtime is kept. Most tests fill the preferences store first,
 * make a manager, set its fields, and only then step, because the first load runs in the first
 * step and would otherwise see other values. The frame counts follow one rule: a load waits one
 * frame for each key missing from the store, sets IsLoaded, and its routine ends one frame later.
 * Routines of one manager take turns, so a save or load requested during another starts only when
 * that one has ended.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferencesStore.h"
#include "game/settings/SettingsManager.h"

namespace tamo {
namespace {

using engine::LogCapture;
using engine::LogType;
using engine::PreferencesStore;
using engine::Runtime;
using engine::RuntimeConfig;
using engine::Vector2;
using testing_settings::Dt;
using testing_settings::MakeManager;
using testing_settings::TempFolder;

// The eight keys that a load looks for and a save writes. Used as a parameter, the list leaves the
// store empty and gives the longest load, 1 + 8 = 9 frames. The counts 8, 9, 10 and 11 in the
// tests below depend on its length.
const std::vector<std::string> SettingKeys = {"Player_MoveSpeed",
                                              "Player_MaxHP",
                                              "Camera_Offset",
                                              "Camera_verticalAngle",
                                              "Camera_horizontalAngle",
                                              "Camera_zoomDistance",
                                              "Input_VerticalSensitivity",
                                              "Input_HorizontalSensitivity"};

// Stored values that differ from every authored default.
void StoreAll(PreferencesStore& prefs, const std::vector<std::string>& except = {}) {
  // With the default empty list the search ends at once, so every key is stored.
  auto wanted = [&](const std::string& key) {
    return std::find(except.begin(), except.end(), key) == except.end();
  };
  if (wanted("Player_MoveSpeed")) prefs.SetFloat("Player_MoveSpeed", 6.5f);
  if (wanted("Player_MaxHP")) prefs.SetFloat("Player_MaxHP", 250.f);
  // Both numbers share one text under one key, so a missing offset costs one frame, not two.
  if (wanted("Camera_Offset")) prefs.SetString("Camera_Offset", "(1.5, -2)");
  if (wanted("Camera_verticalAngle")) prefs.SetFloat("Camera_verticalAngle", 45.f);
  if (wanted("Camera_horizontalAngle")) prefs.SetFloat("Camera_horizontalAngle", 30.f);
  if (wanted("Camera_zoomDistance")) prefs.SetFloat("Camera_zoomDistance", 12.5f);
  if (wanted("Input_VerticalSensitivity")) prefs.SetFloat("Input_VerticalSensitivity", 2.5f);
  if (wanted("Input_HorizontalSensitivity")) prefs.SetFloat("Input_HorizontalSensitivity", 1.75f);
}

// The values a scene's settings object might author.
void Author(SettingsManager& m) {
  // Each value differs from the one StoreAll writes, so the field alone tells where it came from:
  // speed 4 is authored, 6.5 was loaded.
  m.Player_MoveSpeed = 4;
  m.Player_MaxHP = 100;
  m.Camera_Offset = {0.5f, 7};
  m.Camera_verticalAngle = 55;
  m.Camera_horizontalAngle = -10;
  m.Camera_zoomDistance = 18;
  m.Input_VerticalSensitivity = 3;
  m.Input_HorizontalSensitivity = 3;
}

// Mirrors Author value by value, so the two must change together. Exact comparison fits because
// these fields should never have been written again.
void ExpectAuthored(const SettingsManager& m) {
  EXPECT_EQ(m.Player_MoveSpeed, 4);
  EXPECT_EQ(m.Player_MaxHP, 100);
  EXPECT_EQ(m.Camera_Offset, (Vector2{0.5f, 7}));
  EXPECT_EQ(m.Camera_verticalAngle, 55);
  EXPECT_EQ(m.Camera_horizontalAngle, -10);
  EXPECT_EQ(m.Camera_zoomDistance, 18);
  EXPECT_EQ(m.Input_VerticalSensitivity, 3);
  EXPECT_EQ(m.Input_HorizontalSensitivity, 3);
}

TEST(SettingsManagerTest, FieldsStartAtTheirDefaults) {
  Runtime runtime;
  SettingsManager* m = MakeManager(runtime, false);
  EXPECT_EQ(m->Camera_transition_duration, 3);
  EXPECT_FLOAT_EQ(m->BigShakeDuration, 0.5f);
  EXPECT_FLOAT_EQ(m->BigShakeAmount, 2);
  EXPECT_FLOAT_EQ(m->MediumShakeDuration, 0.3f);
  EXPECT_FLOAT_EQ(m->MediumShakeAmount, 1.5f);
  EXPECT_FLOAT_EQ(m->SmallShakeDuration, 0.1f);
  EXPECT_FLOAT_EQ(m->SmallShakeAmount, 1.2f);
  EXPECT_TRUE(m->AllowAnalytics);
  EXPECT_FALSE(m->IsLoaded);
  EXPECT_FALSE(m->IsQuitting);
  // MakeManager sets the flag itself, so its default shows only on a manager constructed directly.
  EXPECT_FALSE(SettingsManager().LocalSettings());
}

TEST(SettingsManagerTest, WithoutLocalSettingsNothingIsLoadedAndTheLoadTakesOneFrame) {
  Runtime runtime;
  StoreAll(runtime.Prefs());
  SettingsManager* m = MakeManager(runtime, false);
  Author(*m);

  runtime.Step(Dt);  // Start runs the load
  // Even with local settings off the load waits a frame before it ends, so it is still counted
  // after the first step and gone after the second.
  EXPECT_EQ(runtime.Routines().Count(), 1u);
  runtime.Step(Dt);
  EXPECT_EQ(runtime.Routines().Count(), 0u);

  engine::RoutineHandle again = m->Load();
  EXPECT_TRUE(again.IsRunning());
  runtime.Step(Dt);
  EXPECT_FALSE(again.IsRunning());

  // Twenty frames exceed the nine that the longest load needs, so a load that was merely slow
  // would show up here.
  for (int frame = 0; frame < 20; ++frame) {
    runtime.Step(Dt);
    ASSERT_FALSE(m->IsLoaded) << "frame " << frame;
  }
  // Consumers keep their own defaults (speed 4, health 100, gains 3) when nothing loaded,
  // and the stored values never reached the fields.
  ExpectAuthored(*m);
}

// Keys left out of the store, and so frames the load waits.
class LoadFrameCostTest : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(LoadFrameCostTest, EachMissingKeyCostsOneFrame) {
  const std::vector<std::string>& missing = GetParam();
  Runtime runtime;
  StoreAll(runtime.Prefs(), missing);
  SettingsManager* m = MakeManager(runtime, true);
  Author(*m);

  int frames = 0;
  // The limit of 50 frames turns a load that never completes into a failed count instead of an
  // endless loop.
  while (!m->IsLoaded && frames < 50) {
    runtime.Step(Dt);
    ++frames;
  }
  // The load starts in the first frame; with every key present it is done in that frame.
  EXPECT_EQ(frames, 1 + static_cast<int>(missing.size()));
  // IsLoaded is set before the routine's last wait. With two keys missing, the values are in after
  // frame 3 and the routine is gone after frame 4.
  EXPECT_EQ(runtime.Routines().Count(), 1u) << "the load ends one frame after it has loaded";
  runtime.Step(Dt);
  EXPECT_EQ(runtime.Routines().Count(), 0u);
  EXPECT_TRUE(m->IsLoaded);
}

// These lists leave out 0, 1, 2 and 8 keys, so the loads complete in frames 1, 2, 3 and 9.
INSTANTIATE_TEST_SUITE_P(
    Missing, LoadFrameCostTest,
    testing::Values(std::vector<std::string>{}, std::vector<std::string>{"Player_MoveSpeed"},
                    std::vector<std::string>{"Camera_Offset", "Input_HorizontalSensitivity"}, SettingKeys));

TEST(SettingsManagerTest, WithNoKeysStoredLoadsAfterEightFramesAndKeepsAuthoredValues) {
  Runtime runtime;
  SettingsManager* m = MakeManager(runtime, true);
  Author(*m);
  // Each of these frames is spent on one missing key; the step after the loop is the ninth, in
  // which the load completes.
  for (int frame = 1; frame <= 8; ++frame) {
    runtime.Step(Dt);
    ASSERT_FALSE(m->IsLoaded) << "frame " << frame;
  }
  runtime.Step(Dt);
  EXPECT_TRUE(m->IsLoaded);
  ExpectAuthored(*m);
  EXPECT_EQ(runtime.Prefs().Count(), 0u) << "loading writes nothing";
}

TEST(SettingsManagerTest, LoadReadsEveryStoredValueAndKeepsFieldsOfMissingKeys) {
  Runtime runtime;
  StoreAll(runtime.Prefs(), {"Player_MaxHP"});
  SettingsManager* m = MakeManager(runtime, true);
  Author(*m);
  // One missing key means the load completes in frame 2; the third frame lets its routine end.
  runtime.StepFrames(3, Dt);
  ASSERT_TRUE(m->IsLoaded);
  EXPECT_EQ(m->Player_MoveSpeed, 6.5f);
  EXPECT_EQ(m->Player_MaxHP, 100) << "a missing key leaves the field at its value";
  EXPECT_EQ(m->Camera_Offset.x, 1.5f);
  EXPECT_EQ(m->Camera_Offset.y, -2.f);
  EXPECT_EQ(m->Camera_verticalAngle, 45.f);
  EXPECT_EQ(m->Camera_horizontalAngle, 30.f);
  EXPECT_EQ(m->Camera_zoomDistance, 12.5f);
  EXPECT_EQ(m->Input_VerticalSensitivity, 2.5f);
  EXPECT_EQ(m->Input_HorizontalSensitivity, 1.75f);
}

TEST(SettingsManagerTest, UnreadableStoredValuesKeepTheFieldWithAWarning) {
  Runtime runtime;
  LogCapture log(runtime.Log());
  StoreAll(runtime.Prefs());
  // The semicolon makes this a text that is present but does not read as two numbers, which must
  // be handled differently from a missing key.
  runtime.Prefs().SetString("Camera_Offset", "(1.5; 2)");
  runtime.Prefs().SetString("Player_MoveSpeed", "fast");  // a text where a float belongs
  SettingsManager* m = MakeManager(runtime, true);
  Author(*m);
  runtime.Step(Dt);
  EXPECT_TRUE(m->IsLoaded) << "present keys cost no frame, readable or not";
  EXPECT_EQ(m->Camera_Offset, (Vector2{0.5f, 7}));
  EXPECT_EQ(m->Player_MoveSpeed, 4);
  // A bad value affects only its own field: the readable health is still loaded after the other
  // two are refused.
  EXPECT_EQ(m->Player_MaxHP, 250.f);
  EXPECT_EQ(log.Count("Camera_Offset \"(1.5; 2)\" is not a vector of two numbers"), 1u);
}

TEST(SettingsManagerTest, SaveWritesTheEightKeysFlushesAndEndsAfterAFrame) {
  TempFolder folder;
  RuntimeConfig config;
  config.preferencesFile = folder.Path() / "preferences.json";
  {
    // This runtime is destroyed at the end of the block, so the second one can get the values only
    // from the preferences file.
    Runtime runtime(config);
    SettingsManager* m = MakeManager(runtime, true);
    // With nothing stored, the load completes in frame 9 and its routine ends in frame 10. Fewer
    // frames would leave the save queued behind it, and the checks right after Save would find an
    // empty store.
    runtime.StepFrames(10, Dt);  // the first load finds nothing
    m->Player_MoveSpeed = 5.5f;
    // 0.1 has no exact binary form, so a text that rounds it would fail the exact comparison in
    // the second run.
    m->Player_MaxHP = 0.1f;
    m->Camera_Offset = {1.25f, -3};
    m->Camera_verticalAngle = 40;
    m->Camera_horizontalAngle = 15;
    m->Camera_zoomDistance = 9;
    m->Input_VerticalSensitivity = 2;
    m->Input_HorizontalSensitivity = 4;
    engine::RoutineHandle save = m->Save();
    // The save writes and flushes inside the call, before its one-frame wait, so the store can be
    // checked without a step.
    EXPECT_EQ(runtime.Prefs().GetString("Camera_Offset"), "(1.25, -3)");
    EXPECT_EQ(runtime.Prefs().Count(), 8u);
    EXPECT_TRUE(std::filesystem::exists(config.preferencesFile)) << "the store is flushed";
    EXPECT_TRUE(save.IsRunning());
    runtime.Step(Dt);
    EXPECT_FALSE(save.IsRunning());
  }
  // The next run loads what was saved, to the bit.
  Runtime next(config);
  SettingsManager* m = MakeManager(next, true);
  // All eight keys are now present, so a single frame completes the load.
  next.Step(Dt);
  ASSERT_TRUE(m->IsLoaded);
  EXPECT_EQ(m->Player_MoveSpeed, 5.5f);
  EXPECT_EQ(m->Player_MaxHP, 0.1f);
  EXPECT_EQ(m->Camera_Offset.x, 1.25f);
  EXPECT_EQ(m->Camera_Offset.y, -3.f);
  EXPECT_EQ(m->Camera_verticalAngle, 40.f);
  EXPECT_EQ(m->Camera_horizontalAngle, 15.f);
  EXPECT_EQ(m->Camera_zoomDistance, 9.f);
  EXPECT_EQ(m->Input_VerticalSensitivity, 2.f);
  EXPECT_EQ(m->Input_HorizontalSensitivity, 4.f);
}

TEST(SettingsManagerTest, SaveWithoutLocalSettingsWritesNothing) {
  Runtime runtime;
  SettingsManager* m = MakeManager(runtime, false);
  // The first load ends in frame 2 here, so the save that follows does not have to queue and needs
  // just one frame.
  runtime.StepFrames(3, Dt);
  engine::RoutineHandle save = m->Save();
  runtime.Step(Dt);
  EXPECT_FALSE(save.IsRunning());
  EXPECT_EQ(runtime.Prefs().Count(), 0u);
}

TEST(SettingsManagerTest, ALoadStartedInTheFrameOfASaveWaitsForTheSave) {
  Runtime runtime;
  StoreAll(runtime.Prefs());
  SettingsManager* m = MakeManager(runtime, true);
  runtime.StepFrames(3, Dt);
  ASSERT_TRUE(m->IsLoaded);

  m->Player_MoveSpeed = 7;
  engine::RoutineHandle save = m->Save();  // writes 7 now, ends next frame
  // The store holds 7 and the field 9, so the field shows whether the load has run: it stays 9
  // while the load is queued and returns to 7 once it reads the store.
  m->Player_MoveSpeed = 9;
  engine::RoutineHandle load = m->Load();
  EXPECT_EQ(m->Player_MoveSpeed, 9) << "the load must not run while the save does";
  EXPECT_TRUE(m->IsLoaded);
  EXPECT_TRUE(load.IsRunning());

  runtime.Step(Dt);  // the save ends and the load takes its turn in the same frame
  EXPECT_FALSE(save.IsRunning());
  EXPECT_EQ(m->Player_MoveSpeed, 7);
  EXPECT_TRUE(m->IsLoaded);
  EXPECT_TRUE(load.IsRunning());
  // Every key is stored, so the load read them all in the frame it started and needs only this
  // last wait.
  runtime.Step(Dt);
  EXPECT_FALSE(load.IsRunning());
}

TEST(SettingsManagerTest, RoutinesStartedWhileOneRunsTakeTurnsInOrder) {
  Runtime runtime;
  PreferencesStore& prefs = runtime.Prefs();
  SettingsManager* m = MakeManager(runtime, true);
  m->Player_MoveSpeed = 5;
  runtime.Step(Dt);  // frame 1: the first load starts; every key is missing

  // The first load is still waiting for its keys, so both calls only queue, the save ahead of the
  // load.
  engine::RoutineHandle save = m->Save();
  engine::RoutineHandle load = m->Load();
  int savedAt = 0;
  int reloadedAt = 0;
  for (int frame = 2; frame <= 20; ++frame) {
    if (prefs.HasKey("Player_MoveSpeed") && prefs.GetFloat("Player_MoveSpeed") == 5) {
      // The check comes before the step, so a save made in frame 10 is noticed when the counter is
      // 11, hence frame - 1. Storing 42 at this point puts it in place just before the second load
      // reads in frame 11.
      if (!savedAt) savedAt = frame - 1;
      prefs.SetFloat("Player_MoveSpeed", 42);  // only the second load can bring this in
    }
    runtime.Step(Dt);
    if (!reloadedAt && m->Player_MoveSpeed == 42) reloadedAt = frame;
  }
  // The first load finds its last key missing in frame 9 and ends in frame 10; the save
  // runs then and ends in frame 11, when the second load runs.
  EXPECT_EQ(savedAt, 10);
  EXPECT_EQ(reloadedAt, 11);
  EXPECT_FALSE(save.IsRunning());
  EXPECT_FALSE(load.IsRunning());
  EXPECT_EQ(runtime.Routines().Count(), 0u);
}

TEST(SettingsManagerTest, ASecondManagerDestroysItselfAndTheFirstStays) {
  Runtime runtime;
  SettingsManager* first = MakeManager(runtime, false, "First");
  SettingsManager* second = MakeManager(runtime, true, "Second");
  // The raw pointer must not be used once the component is destroyed; the reference can be tested
  // afterwards. The owner is fetched now for the same reason.
  engine::Ref<SettingsManager> secondRef(second);
  engine::SceneObject& secondObject = second->Owner();
  // Both managers have had their Awake, so the first already holds the place before any frame
  // runs; the second disappears only with the step.
  EXPECT_EQ(SettingsManager::Instance(runtime), first);

  runtime.Step(Dt);
  EXPECT_FALSE(secondRef) << "the newcomer is gone";
  EXPECT_EQ(secondObject.GetComponent<SettingsManager>(), nullptr);
  EXPECT_NE(runtime.FindObjectByName("Second"), nullptr) << "its object and whatever else it carries stay";
  EXPECT_EQ(SettingsManager::Instance(runtime), first);
  EXPECT_EQ(runtime.Routines().Count(), 1u) << "only the first manager loads";
}

TEST(SettingsManagerTest, EachRuntimeHasItsOwnManager) {
  Runtime a;
  Runtime b;
  SettingsManager* ma = MakeManager(a, false);
  // Asked between the two creations, so an instance shared across runtimes would be returned here
  // instead of null.
  EXPECT_EQ(SettingsManager::Instance(b), nullptr);
  SettingsManager* mb = MakeManager(b, false);
  EXPECT_EQ(SettingsManager::Instance(a), ma);
  EXPECT_EQ(SettingsManager::Instance(b), mb);
  {
    // Instance without an argument goes by the current runtime, which the scope sets to b and
    // gives up at the end of the block.
    Runtime::Scope scope(b);
    EXPECT_EQ(SettingsManager::Instance(), mb);
  }
  EXPECT_EQ(SettingsManager::Instance(), nullptr) << "no runtime is current here";
}

TEST(SettingsManagerTest, ADestroyedManagerStopsItsLoadAndLeavesNoInstance) {
  Runtime runtime;
  SettingsManager* m = MakeManager(runtime, true);
  // Two frames into a load that needs nine, the routine is still waiting for keys, so the
  // destruction interrupts it midway.
  runtime.StepFrames(2, Dt);
  ASSERT_EQ(runtime.Routines().Count(), 1u);
  runtime.Destroy(&m->Owner());
  runtime.StepFrames(2, Dt);
  EXPECT_EQ(runtime.Routines().Count(), 0u);
  EXPECT_EQ(SettingsManager::Instance(runtime), nullptr);

  SettingsManager* next = MakeManager(runtime, false);
  EXPECT_EQ(SettingsManager::Instance(runtime), next) << "a later manager becomes the instance";
}

TEST(SettingsManagerTest, QuittingMarksTheManagerAndWritesTheLog) {
  Runtime runtime;
  LogCapture log(runtime.Log());
  SettingsManager* m = MakeManager(runtime, false);
  InstallSettings(runtime);  // a second install changes nothing
  runtime.Step(Dt);
  EXPECT_FALSE(m->IsQuitting);

  runtime.Device().NotifyQuitting();
  EXPECT_TRUE(m->IsQuitting);
  ASSERT_EQ(log.Count("Quitting the Player"), 1u) << "hooked once per runtime";
  // The count of one asserted above guarantees that this loop meets the message and checks its
  // type at least once.
  for (const engine::LogEntry& entry : log.Entries()) {
    if (entry.text == "Quitting the Player") {
      EXPECT_EQ(entry.type, LogType::Log);
    }
  }
}

TEST(SettingsManagerTest, QuitReachesTheLiveManagerOfTheRightRuntime) {
  Runtime a;
  Runtime b;
  SettingsManager* ma = MakeManager(a, false);
  SettingsManager* mb = MakeManager(b, false);
  {
    // Quit takes no runtime, so the scope decides which manager it marks; the other must stay
    // untouched.
    Runtime::Scope scope(b);
    SettingsManager::Quit();
  }
  EXPECT_FALSE(ma->IsQuitting);
  EXPECT_TRUE(mb->IsQuitting);
}

TEST(SettingsManagerTest, QuittingWithoutAManagerStillLogs) {
  Runtime runtime;
  LogCapture log(runtime.Log());
  // The hook belongs to the install, not to a manager, so the message is logged although no
  // instance exists to be marked.
  InstallSettings(runtime);
  runtime.Device().NotifyQuitting();
  EXPECT_EQ(log.Count("Quitting the Player"), 1u);
}

}  // namespace
}  // namespace tamo
