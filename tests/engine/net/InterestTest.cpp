// Objects sent at a lower rate than the players, and interest: what is far from a client's
// player goes to that client rarely, and comes back to the full rate when it is near again.
#include <cmath>

#include "tests/engine/net/RecordingSession.h"

namespace tamo::engine::nettest {
namespace {

constexpr float kNear = 8;

// As the enemy templates have it: every 0.1 s, and every 0.4 s to a client whose player is
// farther than kNear. The client's copy needs the same fields (its template's).
void AsEnemy(SceneObject& object) {
  auto* mover = object.GetComponent<NetworkTransform>();
  mover->sendInterval = 0.1f;
  mover->interpolationDelay = 0.15f;
  mover->nearDistance = kNear;
  mover->farSendInterval = 0.4f;
}

struct Enemy {
  SceneObject* server = nullptr;
  SceneObject* copy = nullptr;
  std::uint32_t netId = 0;
};

Enemy SpawnEnemy(Session& s, Vector3 at) {
  Enemy enemy;
  {
    Runtime::Scope scope(s.host->runtime);
    enemy.server = MakePlayer(s.host->runtime, at);
    AsEnemy(*enemy.server);
    EXPECT_TRUE(s.host->Server().Spawn(enemy.server));
  }
  enemy.netId = enemy.server->GetComponent<NetworkIdentity>()->NetId();
  s.Step(5);
  if (TestPlayer* copy = s.clients[0]->PlayerWithNetId(enemy.netId)) {
    enemy.copy = &copy->Owner();
    AsEnemy(*enemy.copy);
  }
  return enemy;
}

// The client's player, moved by the server.
void PlaceViewer(Session& s, Vector3 at) {
  s.host->PlayerWithNetId(s.clients[0]->LocalPlayer()->NetId())->Owner().GetTransform().SetPosition(at);
}

// The entries for one object in the snapshots recorded so far, and how many were far.
std::pair<int, int> EntriesOf(const RecordingTransport& recorder, std::uint32_t netId) {
  int entries = 0, far = 0;
  for (const auto& sent : recorder.Of(MessageKind::Snapshot)) {
    SnapshotMessage snapshot;
    NetReader reader(std::span<const std::uint8_t>(sent.bytes).subspan(1));
    EXPECT_TRUE(snapshot.Serialize(reader));
    for (const SnapshotEntry& entry : snapshot.entries)
      if (entry.netId == netId) {
        ++entries;
        far += entry.far;
      }
  }
  return {entries, far};
}

TEST(NetworkInterest, AtTheLowerRateTheClientFollowsTheServersPathWithinTheChordAndGrid) {
  RecordedSession s(1);
  LinkConditions link;
  link.delay = 0.04;
  link.jitter = 0.02;
  s.network.SetConditions(link);
  s.Join();
  PlaceViewer(s, {0, 0, 0});
  constexpr float kRadius = 3, kSpeed = 4;
  const Vector3 center{2, 0, 1};
  Enemy enemy = SpawnEnemy(s, center + Vector3{kRadius, 0, 0});
  ASSERT_NE(enemy.copy, nullptr);
  s.recorder->sent.clear();
  float worst = 0, worstLag = 0, longestStep = 0;
  Vector3 last;
  constexpr int kFrames = 360;
  for (int f = 0; f < kFrames; ++f) {
    float angle = f * static_cast<float>(kStep) * kSpeed / kRadius;
    Vector3 at = center + Vector3{std::cos(angle), 0, std::sin(angle)} * kRadius;
    enemy.server->GetTransform().SetPositionAndRotation(
        at, Quaternion::LookRotation({-std::sin(angle), 0, std::cos(angle)}));
    s.Step();
    Vector3 shown = enemy.copy->GetTransform().Position();
    if (f >= 60) {  // past the client's settling
      worst = std::max(worst, std::abs((shown - center).Magnitude() - kRadius));
      worstLag = std::max(worstLag, (shown - at).Magnitude());
      longestStep = std::max(longestStep, (shown - last).Magnitude());
    }
    last = shown;
  }
  // Every other send tick (0.1 s of 0.05), never flagged far: the viewer stands near.
  auto [entries, far] = EntriesOf(*s.recorder, enemy.netId);
  EXPECT_NEAR(entries, kFrames / 6, 3);
  EXPECT_EQ(far, 0);
  // Straight lines between snapshots 0.4 m apart leave a 3 m circle by 6.7 mm; the grid adds
  // its step. Behind the server by the delay (0.15 s), the age of the newest snapshot (at most
  // its interval, 0.1 s) and the link (at most 0.06 s).
  EXPECT_LT(worst, 6.7e-3f + SnapshotPose::kPositionStep);
  EXPECT_LT(worstLag, kSpeed * (0.15f + 0.1f + 0.06f));
  EXPECT_LT(longestStep, 1.5f * kSpeed * static_cast<float>(kStep));
}

TEST(NetworkInterest, FarObjectsGoRarelyAndAreWhereTheServerHasThemOnceNearOrAtRest) {
  RecordedSession s(1);
  s.Join();
  PlaceViewer(s, {0, 0, 0});
  constexpr float kSpeed = 2;
  Enemy enemy = SpawnEnemy(s, {20, 0, 0});
  ASSERT_NE(enemy.copy, nullptr);
  float z = 0;
  auto walk = [&](int frames, float& worstOffLine) {
    for (int f = 0; f < frames; ++f) {
      z += kSpeed * static_cast<float>(kStep);
      enemy.server->GetTransform().SetPosition({20, 0, z});
      s.Step();
      worstOffLine = std::max(worstOffLine, std::abs(enemy.copy->GetTransform().Position().x - 20));
    }
  };
  float offLine = 0;
  s.recorder->sent.clear();
  walk(120, offLine);
  // Far: every 0.4 s (8 send ticks) over 2 s, each flagged so the client shows it further behind.
  auto [entries, far] = EntriesOf(*s.recorder, enemy.netId);
  EXPECT_NEAR(entries, 5, 1);
  EXPECT_EQ(far, entries);
  EXPECT_TRUE(s.clients[0]->PlayerWithNetId(enemy.netId)->Owner().GetComponent<NetworkTransform>()->IsFar());
  EXPECT_LT(offLine, kPositionTolerance);
  // Shown behind, but walking: within the far delay (0.45 s) and one far interval of the server.
  EXPECT_LT(std::abs(enemy.copy->GetTransform().Position().z - z), kSpeed * (0.45f + 0.4f));

  // The client's player comes near: back to every other tick, and the copy catches up.
  PlaceViewer(s, {18, 0, z});
  s.recorder->sent.clear();
  walk(60, offLine);
  auto [nearEntries, stillFar] = EntriesOf(*s.recorder, enemy.netId);
  EXPECT_GE(nearEntries, 8);
  EXPECT_LE(stillFar, 1);
  EXPECT_LT(std::abs(enemy.copy->GetTransform().Position().z - z), kSpeed * (0.15f + 0.1f + 0.02f));

  // Away again, and it stops: the last pose still arrives, and then nothing more is sent.
  PlaceViewer(s, {0, 0, 0});
  walk(30, offLine);
  s.Step(90);
  EXPECT_LT(offLine, kPositionTolerance);
  EXPECT_NEAR(enemy.copy->GetTransform().Position().z, z, kPositionTolerance);
  s.recorder->sent.clear();
  s.Step(60);
  EXPECT_EQ(EntriesOf(*s.recorder, enemy.netId).first, 0);
}

TEST(NetworkInterest, WithoutANearDistanceEverythingGoesAtItsOwnRate) {
  RecordedSession s(1);
  s.Join();
  PlaceViewer(s, {0, 0, 0});
  Enemy enemy = SpawnEnemy(s, {30, 0, 0});
  ASSERT_NE(enemy.copy, nullptr);
  enemy.server->GetComponent<NetworkTransform>()->nearDistance = 0;
  s.recorder->sent.clear();
  for (int f = 0; f < 60; ++f) {
    enemy.server->GetTransform().SetPosition({30, 0, f * 0.03f});
    s.Step();
  }
  auto [entries, far] = EntriesOf(*s.recorder, enemy.netId);
  EXPECT_NEAR(entries, 10, 1);
  EXPECT_EQ(far, 0);
}

}  // namespace
}  // namespace tamo::engine::nettest
