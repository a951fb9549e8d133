// Game speed, pauses and cease fire mirrored on every device, and the sound relays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/NetworkGuards.h"
#include "game/audio/SoundPort.h"
#include "tests/game/match/MatchTestSupport.h"

namespace tamo::matchtest {
namespace {

using Audio::SoundsetCategory;

// Drives a host and two joined clients through changes of game speed, pause and cease fire made on
// the host's match, then steps the session so the changes can travel and compares what each device
// reports. The fixture joins the clients before each test, and its helpers check the host and the
// clients in one call. Later tests cover a client's pause command, late joiners, the eased pause,
// a destroyed match, setters called on a client's copy and the sound relays.
class GameSpeed : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session.Join()) << session.Logs(); }
  MatchManager& match() { return session.Match(); }
  // Built afresh on each call with the host first, so clients added to the session during a test
  // are checked too.
  std::vector<MatchDevice*> devices() {
    std::vector<MatchDevice*> all{session.host.get()};
    for (auto& client : session.clients) all.push_back(client.get());
    return all;
  }
  // Any speed below 1 has to count as pausing, so slow motion at 0.5 expects isPausing just as a
  // full stop at 0 does. The seed tells the devices apart in a failure message.
  void ExpectEverywhere(float speed, bool cease) {
    for (MatchDevice* device : devices()) {
      EXPECT_FLOAT_EQ(device->GameSpeed(), speed) << device->runtime.Config().seed;
      EXPECT_EQ(MatchManager::isPausing(device->runtime), speed < 1) << device->runtime.Config().seed;
      EXPECT_EQ(device->CeaseFire(), cease) << device->runtime.Config().seed;
    }
  }

  MatchSession session{2};
  // Makes the host's runtime the current one, which the forms without an argument, such as
  // MatchManager::GameSpeed(), read. It is declared after the session because it is built from the
  // host and has to be destroyed before it.
  engine::Runtime::Scope scope{session.host->runtime};
};

TEST_F(GameSpeed, PausingFreezesTheFightOnEveryDevice) {
  ExpectEverywhere(1, false);
  match().PauseGame(true);
  EXPECT_FLOAT_EQ(MatchManager::GameSpeed(), 0);  // the host at once
  session.Step(5);
  ExpectEverywhere(0, false);
  match().PauseGame(false);
  session.Step(5);
  ExpectEverywhere(1, false);
  match().SetServerGameSpeed(0.5f);
  session.Step(5);
  ExpectEverywhere(0.5f, false);
}

TEST_F(GameSpeed, APauseHoldsTheCeaseFireOnlyDuringTheFight) {
  struct Step {
    const char* what;
    bool started;
    bool pause;
    float speed;
    bool cease;
  };
  // The rows share one match and run in order: each resume row starts from the pause the row
  // before it left, so the last one proves that the cease fire really ends.
  const std::vector<Step> steps = {
      {"before the fight: pause only", false, true, 0, false},
      {"before the fight: resume", false, false, 1, false},
      {"during the fight: pause and cease fire", true, true, 0, true},
      {"during the fight: both end", true, false, 1, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    match().matchStarted = step.started;
    match().StartPause(step.pause);
    session.Step(5);
    ExpectEverywhere(step.speed, step.cease);
  }
}

TEST_F(GameSpeed, ThePlayerCommandPausesTheMatchFromAClient) {
  match().matchStarted = true;
  // The call is made on the client's own player while matchStarted was set on the host's match, so
  // the cease fire on all devices shows that the server decided it.
  session.clients[0]->LocalPlayer()->StartPause(true);
  session.Step(5);
  ExpectEverywhere(0, true);
  session.clients[0]->LocalPlayer()->StartPause(false);
  session.Step(5);
  ExpectEverywhere(1, false);
}

TEST_F(GameSpeed, ALateJoinerStartsWithTheCurrentValues) {
  match().PauseGame(true);
  match().SetCeaseFire(true);
  session.Step(5);

  MatchDevice& late = session.AddDevice("late");
  ASSERT_TRUE(late.manager->StartClient());
  // Match() is null until the object arrives, hence the check before IsClient(). Waiting stops at
  // the first frame that has it, and the values are compared without another step.
  ASSERT_TRUE(session.StepUntil([&] { return late.Match() && late.Match()->IsClient(); })) << session.Logs();
  // From the frame the match reaches the new device, not from the next change.
  EXPECT_FLOAT_EQ(late.GameSpeed(), 0);
  EXPECT_TRUE(late.CeaseFire());
  EXPECT_TRUE(MatchManager::isPausing(late.runtime));

  session.Step(10);
  match().PauseGame(false);
  match().SetCeaseFire(false);
  session.Step(5);
  ExpectEverywhere(1, false);

  match().SetServerGameSpeed(0.25f);
  MatchDevice* later = session.JoinLate("later");
  ASSERT_NE(later, nullptr) << session.Logs();
  EXPECT_FLOAT_EQ(later->GameSpeed(), 0.25f);
  EXPECT_FALSE(later->CeaseFire());
}

TEST_F(GameSpeed, CeaseFireShieldsPlayersFromDamage) {
  // Damage goes straight to the server's copy, so health can be read without stepping: it stays at
  // 100 under cease fire and drops to 90 after it.
  PlayerController& target = *session.ServerCopyOf(*session.clients[0]);
  match().SetCeaseFire(true);
  target.CmdTakeDamage(10);
  EXPECT_FLOAT_EQ(target._Health.Get(), 100);
  match().SetCeaseFire(false);
  target.CmdTakeDamage(10);
  EXPECT_FLOAT_EQ(target._Health.Get(), 90);
}

// The eased pause's values as every device sees them, one per change.
std::vector<float> EasedValues(MatchSession& session, MatchDevice& device, bool pause) {
  float last = device.GameSpeed();
  // The speed before the pause is the first entry, so the list holds one more value than there
  // were changes.
  std::vector<float> seen{last};
  engine::RoutineHandle handle = session.Match().StartPauseCor(pause);
  // The first five frames run even if the routine has already ended, leaving time for the values
  // to reach a client. The cap of 600 frames stops a routine that never ends from hanging the
  // test.
  for (int frame = 0; frame < 600 && (handle.IsRunning() || frame < 5); ++frame) {
    float now = device.GameSpeed();
    if (now != last) seen.push_back(now);
    last = now;
    session.Step();
  }
  // The loop reads before it steps, so the value brought by its last step is picked up here.
  float now = device.GameSpeed();
  if (now != last) seen.push_back(now);
  return seen;
}

// Each eased step closes a fifth of the gap to the target. Downwards that is 0.1 + 0.9 * 0.8^n:
// 0.82, 0.676, 0.5608 and, at the tenth step, 0.196637, after which the speed is set to exactly
// 0.1. Upwards it is 1 - 0.9 * 0.8^n: 0.28, 0.424 and so on to 0.903363, then exactly 1.
TEST_F(GameSpeed, TheEasedPauseStepsDownToATenthAndBackUpToOne) {
  match().tGs = 1;
  for (MatchDevice* device : {session.host.get(), session.clients[1].get()}) {
    SCOPED_TRACE(device->runtime.Config().seed);
    match().tGs = 1;
    match().SetServerGameSpeed(1);
    // The reset to 1 has to reach the watched device before EasedValues records its starting
    // speed.
    session.Step(3);
    std::vector<float> down = EasedValues(session, *device, true);
    ASSERT_EQ(down.size(), 12u);  // the old speed, ten eased steps, the final tenth
    EXPECT_NEAR(down[1], 0.82f, 1e-5f);
    EXPECT_NEAR(down[2], 0.676f, 1e-5f);
    EXPECT_NEAR(down[3], 0.5608f, 1e-5f);
    EXPECT_NEAR(down[10], 0.196637f, 1e-5f);
    EXPECT_EQ(down.back(), 0.1f);
    EXPECT_EQ(match().tGs, 0.1f);

    std::vector<float> up = EasedValues(session, *device, false);
    ASSERT_EQ(up.size(), 12u);
    EXPECT_NEAR(up[1], 0.28f, 1e-5f);
    EXPECT_NEAR(up[2], 0.424f, 1e-5f);
    EXPECT_NEAR(up[10], 0.903363f, 1e-5f);
    EXPECT_EQ(up.back(), 1.f);
    EXPECT_EQ(match().tGs, 1.f);
  }
}

TEST_F(GameSpeed, AnEasedPauseStartedAgainReplacesTheRunningOne) {
  match().tGs = 1;
  engine::RoutineHandle first = match().StartPauseCor(true);
  session.Step(15);
  engine::RoutineHandle second = match().StartPauseCor(false);
  // No step lies between the two calls, so the second start itself must end the first routine.
  EXPECT_FALSE(first.IsRunning());
  EXPECT_TRUE(second.IsRunning());
  ASSERT_TRUE(session.StepUntil([&] { return !second.IsRunning(); }));
  ExpectEverywhere(1, false);
}

TEST_F(GameSpeed, DestroyingTheMatchReleasesTheDevice) {
  match().tGs = 1;
  match().SetCeaseFire(true);
  engine::RoutineHandle easing = match().StartPauseCor(true);
  session.Step(5);
  // How far the easing has got depends on the frames run, so the expected speed is taken from tGs.
  ExpectEverywhere(match().tGs, true);

  // A device that drops its copy (its scene goes away) drops the frozen fight with it.
  MatchDevice& client = *session.clients[0];
  // Only the client's copy is destroyed here; the host's match lives on until its own turn below.
  client.runtime.Destroy(&client.Match()->Owner());
  ASSERT_TRUE(session.StepUntil([&] { return client.Match() == nullptr; }));
  EXPECT_FLOAT_EQ(client.GameSpeed(), 1);
  EXPECT_FALSE(client.CeaseFire());

  session.host->runtime.Destroy(&match().Owner());
  session.Step(2);
  EXPECT_EQ(session.host->Match(), nullptr);
  // The handle outlives the match and must report that the routine ended with it.
  EXPECT_FALSE(easing.IsRunning());
  EXPECT_FLOAT_EQ(session.host->GameSpeed(), 1);
  EXPECT_FALSE(session.host->CeaseFire());
}

TEST_F(GameSpeed, OnAClientTheSettersWarnAndChangeNothing) {
  MatchDevice& client = *session.clients[0];
  engine::Runtime::Scope clientScope(client.runtime);
  // Emptied so that the warning counts below cover only the five calls that follow.
  client.log.Clear();
  MatchManager& mirror = *client.Match();
  mirror.SetServerGameSpeed(0);
  mirror.PauseGame(true);
  mirror.SetCeaseFire(true);
  mirror.StartPause(true);
  EXPECT_FALSE(mirror.StartPauseCor(true).IsValid());
  EXPECT_FLOAT_EQ(client.GameSpeed(), 1);
  EXPECT_FALSE(client.CeaseFire());
  EXPECT_EQ(client.log.Count(engine::ServerOnlyText("void MatchManager::SetServerGameSpeed(float)")), 1u);
  // One warning per call: a refused call must not go on to another setter that would warn again.
  EXPECT_EQ(client.log.Count(engine::LogType::Warning), 5u);
  session.Step(5);
  ExpectEverywhere(1, false);
}

// Uses no fixture, so no runtime is current and the forms without an argument must fall back to
// their defaults.
TEST(GameSpeedDefaults, WithoutAMatchTheFightRunsAtFullSpeed) {
  EXPECT_FLOAT_EQ(MatchManager::GameSpeed(), 1);  // no device at all
  EXPECT_FALSE(MatchManager::ceaseFire());
  EXPECT_FALSE(MatchManager::isPausing());
  engine::Runtime runtime;
  EXPECT_FLOAT_EQ(MatchManager::GameSpeed(runtime), 1);
  EXPECT_FALSE(MatchManager::ceaseFire(runtime));
  EXPECT_EQ(MatchManager::Instance(runtime), nullptr);
}

// Records each sound a device is asked to play as a line of text, so that whole sequences can be
// compared. The callbacks keep a pointer to the probe, which therefore must not move while it is
// bound.
struct SoundProbe {
  std::vector<std::string> played;
  engine::SceneObject* owner = nullptr;

  void Bind(MatchDevice& device) {
    owner = device.runtime.CreateObject("GameSounds");
    // Gives, for example, "menu 1 click 2" for category 1, set "click" and index 2; positioned
    // sounds get the whole part of x appended.
    auto text = [](const char* kind, SoundsetCategory category, const std::string& set, int index) {
      return std::string(kind) + " " + std::to_string(static_cast<int>(category)) + " " + set + " " +
             std::to_string(index);
    };
    SoundPort::Bind(
        device.runtime, *owner,
        [this, text](SoundsetCategory category, const std::string& set, engine::Vector3 position, int index) {
          played.push_back(text("at", category, set, index) + " " +
                           std::to_string(static_cast<int>(position.x)));
        },
        [this, text](SoundsetCategory category, const std::string& set, int index) {
          played.push_back(text("listener", category, set, index));
        },
        [this, text](SoundsetCategory category, const std::string& set, int index) {
          played.push_back(text("menu", category, set, index));
        });
  }
};

TEST_F(GameSpeed, SoundRelaysPlayOnEveryDeviceWithAGameSoundController) {
  SoundProbe hostSounds, clientSounds;
  hostSounds.Bind(*session.host);
  clientSounds.Bind(*session.clients[0]);
  match().RpcPlaySound(SoundsetCategory::IMPACTS, "collide_enemy", {7, 0, 3}, -1);
  // No index is passed here, and the expected text shows the default, -1.
  match().RpcPlaySfxSoundAtListener(SoundsetCategory::EXPLOSIONS, "explosion_enemy");
  match().RpcPlayMenuSound(SoundsetCategory::UI_SOUNDS, "click", 2);
  session.Step(5);
  const std::vector<std::string> expected{"at 6 collide_enemy -1 7", "listener 5 explosion_enemy -1",
                                          "menu 1 click 2"};
  EXPECT_EQ(hostSounds.played, expected);
  EXPECT_EQ(clientSounds.played, expected);
  // A device without a controller skips the sounds quietly.
  EXPECT_EQ(session.clients[1]->log.Count(engine::LogType::Error), 0u);

  // A controller that is gone is not called; one unbound by another owner stays bound.
  SoundPort::Unbind(session.clients[0]->runtime, *hostSounds.owner);
  // The client's binding ends with its owner object, the host's by Unbind with the matching owner.
  // The sound sent afterwards must leave both lists at three entries.
  session.clients[0]->runtime.Destroy(clientSounds.owner);
  SoundPort::Unbind(session.host->runtime, *hostSounds.owner);
  session.Step(2);
  match().RpcPlaySfxSoundAtListener(SoundsetCategory::EXPLOSIONS, "explosion_enemy");
  session.Step(5);
  EXPECT_EQ(hostSounds.played.size(), 3u);
  EXPECT_EQ(clientSounds.played.size(), 3u);
}

}  // namespace
}  // namespace tamo::matchtest
