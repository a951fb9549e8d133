// Snapshots of the moving objects and batched state: what goes on the wire, and that the
// clients still see the server's movement as smoothly as before.
#include <cmath>

#include "tests/engine/net/RecordingSession.h"

namespace tamo::engine::nettest {
namespace {

// Skips the leading kind byte and reads the rest, which must be used up exactly. A failure is
// recorded without ending the test, so callers check the entry count before they index.
SnapshotMessage Decode(const std::vector<std::uint8_t>& bytes) {
  SnapshotMessage snapshot;
  NetReader reader(std::span<const std::uint8_t>(bytes).subspan(1));
  EXPECT_TRUE(snapshot.Serialize(reader) && reader.ExpectEnd()) << reader.Error();
  return snapshot;
}

TEST(SnapshotPose, KeepsThePoseWithinItsStepsAndWhatDoesNotFitInFull) {
  struct Case {
    const char* what;
    Vector3 position;
    Quaternion rotation;
    bool exactPosition, fullRotation;
  };
  Quaternion tilted = Quaternion::Euler(30, 45, 0);
  // The two flags say which part is expected to go in full: a position outside the extent, or a
  // rotation that a heading alone cannot describe. The corner at 512 still counts as inside.
  std::vector<Case> cases{
      {"on the ground plane", {3.21f, 0, -9.87f}, Quaternion::Euler(0, 123.4f, 0), false, false},
      {"at the extent's corner", {512, 0, -512}, Quaternion::Identity(), false, false},
      {"raised", {1, 2.5f, 1}, Quaternion::Euler(0, -90, 0), false, false},
      {"a heading just short of a full turn", {0, 0, 0}, Quaternion::Euler(0, 359.999f, 0), false, false},
      {"beyond the extent", {600.5f, 0, 2}, Quaternion::Identity(), true, false},
      {"tilted", {1, 0, 1}, tilted, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SnapshotPose pose = SnapshotPose::From(c.position, c.rotation);
    EXPECT_EQ(pose.exactPosition, c.exactPosition);
    EXPECT_EQ(pose.fullRotation, c.fullRotation);
    // Through the wire and back.
    SnapshotMessage sent;
    // Net id 7, component 0 and no teleports, with both position and rotation present.
    sent.entries.push_back({7, 0, 0, true, true, pose});
    NetWriter writer = EncodeMessage(sent);
    SnapshotMessage got = Decode(writer.Bytes());
    ASSERT_EQ(got.entries.size(), 1u);
    Vector3 position = got.entries[0].pose.Position();
    EXPECT_NEAR(position.x, c.position.x, kPositionTolerance);
    // The height is held to float equality, while x and z may be off by the position tolerance.
    EXPECT_FLOAT_EQ(position.y, c.position.y);
    EXPECT_NEAR(position.z, c.position.z, kPositionTolerance);
    EXPECT_LT(Quaternion::Angle(got.entries[0].pose.Rotation(), c.rotation), SnapshotPose::kHeadingStep);
  }
}

TEST(SnapshotMessageForm, EntriesRoundTripAndMalformedOnesAreRefused) {
  SnapshotMessage sent;
  sent.sequence = 300;
  sent.time = 12.5;
  SnapshotPose pose = SnapshotPose::From({1, 0, 2}, Quaternion::Euler(0, 10, 0));
  // Sorted by net id, with two components of object 3. Ids are sent as differences, here 3, 0 and
  // 897; the last, shifted past three flag bits, is 7176 and fits in two bytes.
  sent.entries = {{3, 0, 0, true, false, pose}, {3, 2, 5, false, true, pose}, {900, 0, 0, true, true, pose}};
  sent.entries[0].far = true;
  NetWriter writer = EncodeMessage(sent);
  SnapshotMessage got = Decode(writer.Bytes());
  EXPECT_EQ(got.sequence, 300u);
  EXPECT_EQ(got.time, 12.5);
  ASSERT_EQ(got.entries.size(), 3u);
  EXPECT_EQ(got.entries[1].netId, 3u);
  EXPECT_EQ(got.entries[1].component, 2);
  EXPECT_EQ(got.entries[1].teleports, 5);
  EXPECT_FALSE(got.entries[1].hasPosition);
  EXPECT_EQ(got.entries[2].netId, 900u);
  EXPECT_TRUE(got.entries[0].far);
  EXPECT_FALSE(got.entries[1].far || got.entries[2].far);
  // Ids go as differences with the flags below them: a few bytes an entry besides its coordinates.
  EXPECT_EQ(writer.Size(), 1 + 2 + 8 + 1 + (1 + 1 + 4) + (1 + 1 + 2 + 2) + (2 + 4 + 2));

  // Builds a valid header, so that each case is wrong only in its body, which starts with the
  // entry count.
  auto bytes = [](std::initializer_list<std::uint8_t> body) {
    std::vector<std::uint8_t> message{static_cast<std::uint8_t>(MessageKind::Snapshot), 1};  // sequence 1
    message.insert(message.end(), 8, 0);                                                     // time 0
    message.insert(message.end(), body);
    return message;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* error;
  };
  // In an entry's first byte, bit 1 announces a position, 2 a rotation and 4 an extension, with
  // the id difference above them. The truncated case promises a position but brings three of its
  // four bytes.
  std::vector<Case> cases{
      {"truncated coordinates", bytes({1, (1 << 3) | 1, 0, 0, 0}), "truncated"},
      {"network id 0", bytes({1, 2, 0, 0}), "network id 0"},
      {"height without a position", bytes({1, (1 << 3) | 2 | 4, 4, 0, 0}), "part that is not there"},
      {"unknown extension", bytes({1, (1 << 3) | 4, 128}), "unknown snapshot extension"},
      {"empty extension", bytes({1, (1 << 3) | 4, 0}), "empty snapshot extension"},
      {"too many entries", bytes({0x81, 0x40}), "too many snapshot entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SnapshotMessage snapshot;
    NetReader reader(std::span<const std::uint8_t>(c.bytes).subspan(1));
    EXPECT_FALSE(snapshot.Serialize(reader) && reader.ExpectEnd());
    // The reason is compared too, so a message refused on other grounds does not pass.
    EXPECT_NE(reader.Error().find(c.error), std::string::npos) << reader.Error();
  }
}

TEST(NetworkSnapshots, CarryOnlyWhatMovedAndStopOnceTheClientHasIt) {
  RecordedSession s(1);
  s.Join();
  TestPlayer* moving = s.host->LocalPlayer();
  TestPlayer* resting = s.host->PlayerWithNetId(s.clients[0]->LocalPlayer()->NetId());
  // Drops the traffic of the join, so that only what follows is counted.
  s.recorder->sent.clear();
  for (int f = 1; f <= 30; ++f) {
    moving->Owner().GetTransform().SetPosition({f * 0.05f, 0, 1});
    s.Step();
  }
  std::vector<RecordingTransport::Sent> snapshots = s.recorder->Of(MessageKind::Snapshot);
  // One a send tick (every 3rd frame of 30), each with the one object that moves.
  EXPECT_GE(snapshots.size(), 9u);
  // Thirty frames hold ten send ticks; one either way allows for where in the tick the loop
  // begins.
  EXPECT_LE(snapshots.size(), 11u);
  for (const auto& sent : snapshots) {
    EXPECT_EQ(sent.channel, Channel::Unreliable);
    SnapshotMessage snapshot = Decode(sent.bytes);
    ASSERT_EQ(snapshot.entries.size(), 1u);
    EXPECT_EQ(snapshot.entries[0].netId, moving->NetId());
    EXPECT_TRUE(snapshot.entries[0].hasPosition);
    EXPECT_FALSE(snapshot.entries[0].hasRotation);  // it never turned
  }
  s.Step(30);  // the acknowledgements come back
  // Anything sent from here on would be a repeat of a pose the client already has.
  s.recorder->sent.clear();
  s.Step(60);
  EXPECT_TRUE(s.recorder->Of(MessageKind::Snapshot).empty());
  Vector3 copy = s.clients[0]->PlayerWithNetId(moving->NetId())->Owner().GetTransform().Position();
  EXPECT_NEAR(copy.x, 1.5f, kPositionTolerance);
  // Exact equality holds because the resting object was in no snapshot and so was never rounded.
  EXPECT_EQ(resting->Owner().GetTransform().Position(),
            s.clients[0]->LocalPlayer()->Owner().GetTransform().Position());
}

TEST(NetworkSnapshots, ObjectsSpawnedLaterJoinTheSnapshotFromTheirSpawnedPose) {
  RecordedSession s(1);
  s.Join();
  SceneObject* crate = nullptr;
  {
    Runtime::Scope scope(s.host->runtime);
    // Built as a player, which is why PlayerWithNetId can find the client's copy further down.
    crate = MakePlayer(s.host->runtime, {4, 0, 4});
    ASSERT_TRUE(s.host->Server().Spawn(crate));
  }
  s.recorder->sent.clear();
  s.Step(30);
  // Its spawn told the client where it is: no snapshot needed while it stays.
  EXPECT_TRUE(s.recorder->Of(MessageKind::Snapshot).empty());
  // Only the rotation changes, so a snapshot that also carried the position would show that the
  // spawned pose was not taken as the starting point.
  crate->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
  s.Step(30);
  std::vector<RecordingTransport::Sent> snapshots = s.recorder->Of(MessageKind::Snapshot);
  ASSERT_FALSE(snapshots.empty());
  SnapshotMessage first = Decode(snapshots[0].bytes);
  ASSERT_EQ(first.entries.size(), 1u);
  EXPECT_FALSE(first.entries[0].hasPosition);
  EXPECT_TRUE(first.entries[0].hasRotation);
  auto* copy = s.clients[0]->PlayerWithNetId(crate->GetComponent<NetworkIdentity>()->NetId());
  ASSERT_NE(copy, nullptr);
  EXPECT_LT(Quaternion::Angle(copy->Owner().GetTransform().Rotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
  // Far tighter than the snapshot tolerance, since this position came with the spawn.
  EXPECT_NEAR(copy->Owner().GetTransform().Position().x, 4.f, 1e-5);
}

TEST(NetworkStateBatches, ChangesOfOneTickToOneClientGoInOneMessage) {
  RecordedSession s(1);
  s.Join();
  std::vector<TestPlayer*> players = s.host->Players();
  ASSERT_EQ(players.size(), 2u);
  s.recorder->sent.clear();
  // Three changes on two objects within one tick, which must share a single message.
  players[0]->health = 40.f;
  players[1]->health = 60.f;
  players[1]->playerName = "b";
  s.Step(12);
  EXPECT_EQ(s.recorder->Of(MessageKind::States).size(), 1u);
  EXPECT_TRUE(s.recorder->Of(MessageKind::State).empty());
  for (TestPlayer* player : players) {
    TestPlayer* copy = s.clients[0]->PlayerWithNetId(player->NetId());
    EXPECT_FLOAT_EQ(copy->health.Get(), player->health.Get());
    EXPECT_EQ(copy->playerName.Get(), player->playerName.Get());
  }
  // A lone change still goes as a State of its own.
  players[0]->level = 3;
  s.Step(12);
  // The recording was not cleared, but it held no State before, so this one is the lone change.
  EXPECT_EQ(s.recorder->Of(MessageKind::State).size(), 1u);
  EXPECT_EQ(s.clients[0]->PlayerWithNetId(players[0]->NetId())->level.Get(), 3);
}

TEST(NetworkSnapshots, ClientFollowsTheServersPathWithinTheQuantisationStep) {
  Session s(1);
  LinkConditions link;
  link.delay = 0.04;
  link.jitter = 0.02;
  s.network.SetConditions(link);
  s.Join();
  TestPlayer* server = s.host->LocalPlayer();
  SceneObject& copy = s.clients[0]->PlayerWithNetId(server->NetId())->Owner();
  // Round a circle of 5 m at 4 m/s, facing the way it goes.
  constexpr float kRadius = 5, kSpeed = 4;
  const Vector3 center{2, 0, -3};
  float worst = 0, worstHeading = 0, longestStep = 0;
  Vector3 last;
  for (int f = 0; f < 300; ++f) {
    // Distance travelled divided by the radius gives the angle: 4 / 5 = 0.8 radians a second.
    float angle = f * static_cast<float>(kStep) * kSpeed / kRadius;
    Vector3 at = center + Vector3{std::cos(angle), 0, std::sin(angle)} * kRadius;
    server->Owner().GetTransform().SetPositionAndRotation(
        at, Quaternion::LookRotation({-std::sin(angle), 0, std::cos(angle)}));
    s.Step();
    Vector3 shown = copy.GetTransform().Position();
    // The last position is still tracked while settling; otherwise the first measured step would
    // be taken from the origin and look like a huge jump.
    if (f < 60) {  // the client's playback settles first
      last = shown;
      continue;
    }
    Vector3 offset = shown - center;
    // Measured against the circle and not against the server's present position, because the
    // client shows a moment in the past.
    worst = std::max(worst, std::abs(offset.Magnitude() - kRadius));
    // Where it is shown, it faces along the circle.
    Vector3 tangent = Vector3{-offset.z, 0, offset.x}.Normalized();
    worstHeading = std::max(
        worstHeading, Quaternion::Angle(copy.GetTransform().Rotation(), Quaternion::LookRotation(tangent)));
    longestStep = std::max(longestStep, (shown - last).Magnitude());
    last = shown;
  }
  // Straight lines between snapshots 0.2 m apart leave the circle by 1 mm; the grid adds its step.
  EXPECT_LT(worst, SnapshotPose::kPositionStep + 1e-3f);
  EXPECT_LT(worstHeading, 0.5f);
  // Smooth: no frame jumps much further than the object goes in one.
  EXPECT_LT(longestStep, 1.5f * kSpeed * static_cast<float>(kStep));
  // The lower bound keeps a frozen copy from passing as smooth. One frame covers about 0.067 m, so
  // the longest step must lie between about 0.033 and 0.1 m.
  EXPECT_GT(longestStep, 0.5f * kSpeed * static_cast<float>(kStep));
}

TEST(NetworkSnapshots, AnObjectThatRestedSetsOffOnTheClientWhenItDidOnTheServer) {
  Session s(1);
  s.Join();
  TestPlayer* server = s.host->LocalPlayer();
  SceneObject& copy = s.clients[0]->PlayerWithNetId(server->NetId())->Owner();
  server->Owner().GetTransform().SetPosition({1, 0, 1});
  s.Step(60);  // at rest long enough for the snapshots to stop
  constexpr float kSpeed = 4;
  int clientStart = -1;  // the server's copy sets off at frame 0
  float slowest = 1e9f;
  Vector3 last = copy.GetTransform().Position();
  for (int f = 0; f < 40; ++f) {
    // Frame 0 already moves the object by one step, hence f + 1.
    server->Owner().GetTransform().SetPosition({1 + kSpeed * static_cast<float>(kStep) * (f + 1), 0, 1});
    s.Step();
    Vector3 shown = copy.GetTransform().Position();
    if (clientStart < 0 && shown.x > 1 + 1e-3f) clientStart = f;
    // The first frames after the start are left out, since the copy may cover only part of a step
    // in them.
    if (clientStart >= 0 && f > clientStart + 3) slowest = std::min(slowest, (shown - last).Magnitude());
    last = shown;
  }
  // It sets off the interpolation delay after the server's start, and at the server's pace,
  // not creeping from the moment it stopped.
  ASSERT_GE(clientStart, 0);
  // Setting off earlier would mean the copy had skipped the interpolation delay.
  EXPECT_GE(clientStart, 4);
  // Blending from the old resting snapshot over the whole pause would give tiny steps; at least
  // 70% of the server's step of about 0.067 m is required.
  EXPECT_GT(slowest, 0.7f * kSpeed * static_cast<float>(kStep));
}

}  // namespace
}  // namespace tamo::engine::nettest
