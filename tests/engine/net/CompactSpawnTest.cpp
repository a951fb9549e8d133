// The compact form: objects made by the thousand go to each client as one batch a frame of
// their templates and ground starts, and their removals with them.
#include <cmath>

#include "engine/net/CompactOutbox.h"
#include "tests/engine/net/RecordingSession.h"

namespace tamo::engine::nettest {
namespace {

// Compact batches go out with the snapshots' send tick: three frames.
constexpr int kTick = 3;

constexpr const char* kShotAsset = "5407000000000000000000000000beef";
constexpr const char* kOtherShotAsset = "5407000000000000000000000000f00d";
// The heading is sent in 16 bits, one step being 360 / 65536 = 0.0055 degrees. Rounding is off by
// at most half a step, 0.0027, and the added 0.001 covers float error.
constexpr float kHeadingTolerance = 360.f / 65536.f / 2 + 1e-3f;  // degrees

// A bullet of the tests: its start is all a client's copy is sent.
class TestShot : public NetworkBehaviour {
 public:
  Vector3 startPosition;
  Quaternion startRotation = Quaternion::Identity();
  SyncVar<float> charge{this, 1.f};
  ClientRpc<int> RpcFlash{this, "RpcFlash", &TestShot::OnFlash};

  bool hadStart = false;
  bool startedWithItsStart = false;  // OnCompactStart came before OnStartClient
  std::vector<int> flashes;

  // The start the client receives in place of a full spawn. It is read from the two fields above,
  // so they have to be filled in before the object is spawned.
  std::optional<GroundStart> CompactStart() const override {
    return GroundStart{startPosition, startRotation};
  }
  void OnCompactStart(const GroundStart& start) override {
    startPosition = start.position;
    startRotation = start.rotation;
    hadStart = true;
  }
  void OnStartClient() override { startedWithItsStart = hadStart; }
  void OnFlash(int value) { flashes.push_back(value); }
};

// Builds the shot for server and client alike, so both have the same behaviours in the same order,
// which messages rely on when they refer to a behaviour by its index. It sets no position: Fire
// does that on the server, the received start on the client.
SceneObject* MakeShot(Runtime& runtime, const char* asset = kShotAsset) {
  SceneObject* object = runtime.CreateObject("Shot");
  object->AddComponent<NetworkIdentity>()->assetId = asset;
  object->AddComponent<TestShot>();
  return object;
}

// A host and one client that can make both kinds of shot. The spawn handlers are registered before
// Join, so the client can build a shot from the first batch on. They ignore the position they are
// given, which leaves the placing to the code under test.
struct ShotSession : RecordedSession {
  ShotSession() : RecordedSession(1) {
    for (const char* asset : {kShotAsset, kOtherShotAsset})
      Client().Client().RegisterSpawnHandler(asset, [this, asset](const std::string&, Vector3, Quaternion) {
        return MakeShot(clients[0]->runtime, asset);
      });
    Join();
  }
  Device& Client() { return *clients[0]; }
  // A shot fired on the server from `at` along `yaw` degrees.
  SceneObject* Fire(Vector3 at, float yaw, const char* asset = kShotAsset) {
    // Host and client runtimes share the process, so the host's is made current while its objects
    // are created and spawned.
    Runtime::Scope scope(host->runtime);
    SceneObject* shot = MakeShot(host->runtime, asset);
    auto* behaviour = shot->GetComponent<TestShot>();
    behaviour->startPosition = at;
    behaviour->startRotation = Quaternion::Euler(0, yaw, 0);
    shot->GetTransform().SetPositionAndRotation(at, behaviour->startRotation);
    EXPECT_TRUE(host->Server().Spawn(shot));
    return shot;
  }
  std::vector<TestShot*> ClientShots() { return Client().runtime.FindObjectsOfType<TestShot>(); }
  // Finds the client's copy by the id that server and client share; null if the client has none.
  TestShot* ClientShot(std::uint32_t netId) {
    for (TestShot* shot : ClientShots())
      if (shot->NetId() == netId) return shot;
    return nullptr;
  }
  std::vector<RecordingTransport::Sent> Sent(MessageKind kind) { return recorder->Of(kind); }
};

// Reads a batch back from its encoded bytes, which must hold at least the kind byte skipped here.
// Bytes left over count as a failure as well. With error given, the caller gets the reason, empty
// on success; without it, a failed read fails the test.
CompactSpawnsMessage Decode(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr) {
  CompactSpawnsMessage batch;
  NetReader reader(std::span<const std::uint8_t>(bytes).subspan(1));
  bool read = batch.Serialize(reader) && reader.ExpectEnd();
  if (error) *error = read ? "" : reader.Error();
  EXPECT_TRUE(error || read) << reader.Error();
  return batch;
}

// For a turn by h about y, q.y is sin(h/2) and q.w is cos(h/2), so twice their atan2 is h. For 90
// degrees both are 0.707, atan2 gives 45, and doubling gives 90. The result can differ from the
// yaw put in by a full turn, so compare it through AngleDifference.
float HeadingDegrees(Quaternion q) {
  return static_cast<float>(2 * std::atan2(q.y, q.w) * 180.0 / 3.14159265358979323846);
}

// remainder brings the difference into -180 to 180 before the sign is dropped: 359.999 against 0
// gives 0.001, and -180 against 180 gives 0.
float AngleDifference(float a, float b) { return std::abs(std::remainder(a - b, 360.f)); }

TEST(CompactSpawnsMessage, RoundTripKeepsIdsIndicesAndStartsWithinHalfAStep) {
  struct Case {
    const char* what;
    std::uint32_t netId;
    std::uint32_t templateIndex;
    Vector3 position;
    float yaw;
  };
  // Ids ascend through the list, as a batch requires. The index has three bits beside the id: 0 to
  // 6 fit there, and 7 says that the index less 7 follows, so 255 is sent as 7 and 248. At yaw
  // 359.999 the nearest step below, 359.9945, is outside the tolerance, so the heading has to wrap
  // round to 0.
  std::vector<Case> cases{
      {"first id, first template", 1, 0, {0, 0, 0}, 0},
      {"last inline index", 2, 6, {3.21f, 0, -9.87f}, 123.4f},
      {"first index past the inline ones", 3, 7, {-0.004f, 0, 0.004f}, -90},
      {"last index of the table", 1000, 255, {10.4f, 0, -10.4f}, 359.999f},
      {"the extent's corners", 70000, 1, {512, 0, -512}, 180},
      {"the other corner", 70001, 2, {-512, 0, 512}, -179.99f},
      {"the largest id", 0xffffffffu, 3, {1, 0, 1}, 45},
  };
  CompactSpawnsMessage sent;
  sent.newTemplates = {kShotAsset, kOtherShotAsset};
  for (const Case& c : cases) {
    std::optional<CompactPose> pose = CompactPose::From(c.position, Quaternion::Euler(0, c.yaw, 0));
    ASSERT_TRUE(pose) << c.what;
    sent.spawns.push_back({c.netId, c.templateIndex, *pose});
  }
  // Runs of consecutive ids and single ones, up to the largest id.
  sent.removals = {1, 2, 3, 9, 0x7fffffffu, 0xfffffffeu, 0xffffffffu};
  NetWriter writer = EncodeMessage(sent);
  CompactSpawnsMessage got = Decode(writer.Bytes());
  EXPECT_EQ(got.newTemplates, sent.newTemplates);
  EXPECT_EQ(got.removals, sent.removals);
  ASSERT_EQ(got.spawns.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(got.spawns[i].netId, c.netId);
    EXPECT_EQ(got.spawns[i].templateIndex, c.templateIndex);
    Vector3 position = got.spawns[i].pose.Position();
    EXPECT_NEAR(position.x, c.position.x, kPositionTolerance);
    EXPECT_EQ(position.y, 0.f);
    EXPECT_NEAR(position.z, c.position.z, kPositionTolerance);
    EXPECT_LE(AngleDifference(HeadingDegrees(got.spawns[i].pose.Rotation()), c.yaw), kHeadingTolerance);
  }
  // A run of consecutive bullets of one template over a room 20 m across: five bytes each
  // (12 bits an offset), after the corner, the width and the run.
  CompactSpawnsMessage run;
  for (std::uint32_t id = 1; id <= 100; ++id) {
    const float along = 0.2f * static_cast<float>(id) - 10;
    run.spawns.push_back({id, 0, *CompactPose::From({along, 0, -along}, Quaternion::Euler(0, along, 0))});
  }
  NetWriter runBytes = EncodeMessage(run);
  // The bound adds up the kind byte, the two counts, five bytes for corner and offset width, four
  // for the run, 500 for the poses and one for the removal count: 513 bytes.
  EXPECT_LE(runBytes.Size(), 1 + 2 + 5 + 4 + 100 * 5u + 1);
  CompactSpawnsMessage runGot = Decode(runBytes.Bytes());
  ASSERT_EQ(runGot.spawns.size(), 100u);
  for (std::size_t i = 0; i < 100; ++i) {
    EXPECT_EQ(runGot.spawns[i].netId, run.spawns[i].netId);
    EXPECT_EQ(runGot.spawns[i].pose.x, run.spawns[i].pose.x);
    EXPECT_EQ(runGot.spawns[i].pose.z, run.spawns[i].pose.z);
    EXPECT_EQ(runGot.spawns[i].pose.heading, run.spawns[i].pose.heading);
  }
  // and they end together: one run.
  CompactSpawnsMessage ended;
  for (std::uint32_t id = 1; id <= 100; ++id) ended.removals.push_back(id);
  NetWriter endedBytes = EncodeMessage(ended);
  // Kind, template count, spawn count, removal count, the marked first id and the run length take
  // one byte each.
  EXPECT_LE(endedBytes.Size(), 6u);
  EXPECT_EQ(Decode(endedBytes.Bytes()).removals, ended.removals);
}

// The outbox takes spawns as they come (nearly always ascending ids); its batch is ascending
// whatever the order, a repeated spawn replaces the first, and a removal counts once.
TEST(CompactOutbox, BatchesAreAscendingWithOneEntryAnObject) {
  CompactOutbox outbox;
  // 7 comes after 9 and has to be sorted in. The repeat of 9 replaces template 0 by 1 and 12 is
  // taken back, which leaves 5, 7 and 9.
  for (std::uint32_t netId : {5u, 9u, 7u, 12u}) outbox.AddSpawn({netId, 0, {}});
  outbox.AddSpawn({9, 1, {}});
  EXPECT_TRUE(outbox.CancelSpawn(12));
  EXPECT_FALSE(outbox.CancelSpawn(6));
  for (std::uint32_t netId : {40u, 31u, 40u}) outbox.AddRemoval(netId);
  CompactSpawnsMessage batch = outbox.Take();
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spawns;
  for (const CompactSpawn& spawn : batch.spawns) spawns.emplace_back(spawn.netId, spawn.templateIndex);
  EXPECT_EQ(spawns, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{5, 0}, {7, 0}, {9, 1}}));
  EXPECT_EQ(batch.removals, (std::vector<std::uint32_t>{31, 40}));
  EXPECT_TRUE(outbox.Empty());
  // Emptied, it takes ids in order again.
  outbox.AddSpawn({50, 0, {}});
  outbox.AddSpawn({51, 0, {}});
  EXPECT_TRUE(outbox.CancelSpawn(50));
  ASSERT_EQ(outbox.Take().spawns.size(), 1u);
}

TEST(CompactSpawnsMessage, StartsThatDoNotFitTheGroundPlaneAreNotCompact) {
  struct Case {
    const char* what;
    Vector3 position;
    Quaternion rotation;
  };
  // Each start breaks one condition and meets the others, so a refusal can have just that cause.
  // The limit itself is allowed: the round trip above sends 512, while 512.5 is refused here.
  std::vector<Case> cases{
      {"raised", {1, 0.5f, 1}, Quaternion::Identity()},
      {"beyond the extent", {512.5f, 0, 0}, Quaternion::Identity()},
      {"not finite", {std::nanf(""), 0, 0}, Quaternion::Identity()},
      {"tilted", {1, 0, 1}, Quaternion::Euler(20, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_FALSE(CompactPose::From(c.position, c.rotation)) << c.what;
}

TEST(CompactSpawnsMessage, MalformedBatchesAreRefusedWithTheirReason) {
  // Writes the kind byte that Decode skips, then the fields of the body in wire order. The bodies
  // chain their writes with the comma operator, which runs them left to right.
  auto bytes = [](const std::function<void(NetWriter&)>& body) {
    NetWriter w;
    std::uint8_t kind = static_cast<std::uint8_t>(MessageKind::CompactSpawns);
    w.Byte(kind);
    body(w);
    return w.Take();
  };
  auto packed = [](NetWriter& w, std::uint64_t value) { w.Packed(value); };
  // The spawns' corner on the grid and the bits of an offset.
  auto corner = [](NetWriter& w, std::uint16_t x, std::uint8_t bits) {
    std::uint16_t zero = 0;
    w.UInt16(x), w.UInt16(zero), w.Byte(bits);
  };
  auto pose = [](NetWriter& w) {  // with no offset bits: just the heading
    std::uint16_t zero = 0;
    w.UInt16(zero);
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  // The fields in order are the count of new templates and their texts, the count of spawns, then,
  // if there are spawns, the corner, the count of runs, the runs and the poses, and last the
  // removals. A run of spawns is its id step shifted left by 3 with the template index in the low
  // bits, then its length less one.
  std::vector<Case> cases{
      {"nothing in it", bytes([&](NetWriter& w) { packed(w, 0), packed(w, 0), packed(w, 0); }),
       "without spawns or removals"},
      {"too many templates", bytes([&](NetWriter& w) { packed(w, 257); }), "too many new templates"},
      {"an empty template", bytes([&](NetWriter& w) { packed(w, 1), packed(w, 0); }), "empty template"},
      {"a count beyond the cap", bytes([&](NetWriter& w) { packed(w, 0), packed(w, 1u << 30); }),
       "too many compact spawns"},
      {"removals beyond the cap", bytes([&](NetWriter& w) { packed(w, 0), packed(w, 0), packed(w, 9000); }),
       "too many compact removals"},
      {"more spawns counted than sent", bytes([&](NetWriter& w) {
         // Two spawns in one run from id 1, but the bytes end before the run's length.
         packed(w, 0), packed(w, 2), corner(w, 0, 0), packed(w, 1), packed(w, 1 << 3);
       }),
       "truncated"},
      {"poses cut short", bytes([&](NetWriter& w) {
         // The run's length is 1 + 1 = 2, which agrees with the count, but one pose follows
         // instead of two.
         packed(w, 0), packed(w, 2), corner(w, 0, 0), packed(w, 1), packed(w, 1 << 3), packed(w, 1), pose(w);
       }),
       "truncated"},
      {"runs longer than the spawns", bytes([&](NetWriter& w) {
         packed(w, 0), packed(w, 1), corner(w, 0, 0), packed(w, 1), packed(w, 1 << 3), packed(w, 1), pose(w);
       }),
       "runs that do not add up"},
      {"more runs than spawns", bytes([&](NetWriter& w) {
         packed(w, 0), packed(w, 1), corner(w, 0, 0), packed(w, 2), packed(w, 1 << 3), packed(w, 0);
       }),
       "runs that do not add up"},
      {"offsets wider than the grid", bytes([&](NetWriter& w) {
         packed(w, 0), packed(w, 1), corner(w, 0, 17), packed(w, 1), packed(w, 1 << 3), packed(w, 0);
       }),
       "wider than 16 bits"},
      {"a start past the extent", bytes([&](NetWriter& w) {
         // The corner is at the top of the 16-bit grid and the one-bit x offset adds 1: 65535 + 1
         // no longer fits.
         packed(w, 0), packed(w, 1), corner(w, 0xffff, 1), packed(w, 1), packed(w, 1 << 3), packed(w, 0);
         std::uint8_t offsets = 1, heading = 0;  // x offset 1, z offset 0, then the heading
         w.Byte(offsets), w.Byte(heading), w.Byte(heading);
       }),
       "beyond the extent"},
      {"an id twice",
       bytes([&](NetWriter& w) { packed(w, 0), packed(w, 0), packed(w, 2), packed(w, 4), packed(w, 0); }),
       "not in ascending order"},
      {"a run of spawns at the same id", bytes([&](NetWriter& w) {
         // The second run's id step is 0, so it would start at id 1 again, where the first one
         // ended.
         packed(w, 0), packed(w, 2), corner(w, 0, 0), packed(w, 2), packed(w, 1 << 3), packed(w, 0),
             packed(w, 0), packed(w, 0);
       }),
       "not in ascending order"},
      {"an id past 32 bits", bytes([&](NetWriter& w) {
         packed(w, 0), packed(w, 1), corner(w, 0, 0), packed(w, 1), packed(w, 0x1ffffffffull << 3),
             packed(w, 0);
       }),
       "network id out of range"},
      {"a run past 32 bits of id", bytes([&](NetWriter& w) {
         // The first id, 0xffffffff, is still valid; the second of the run would be 0x100000000.
         packed(w, 0), packed(w, 2), corner(w, 0, 0), packed(w, 1), packed(w, 0xffffffffull << 3),
             packed(w, 1);
       }),
       "network id out of range"},
      {"a run of removals past their count", bytes([&](NetWriter& w) {
         // A removal's low bit marks a run, and its length follows less two, since a single id
         // goes unmarked. So 2 means four ids, 5 to 8, where three were counted.
         packed(w, 0), packed(w, 0), packed(w, 3), packed(w, (5 << 1) | 1), packed(w, 2);
       }),
       "a run of removals past their count"},
      {"a run of removals past 32 bits", bytes([&](NetWriter& w) {
         // The value 1 means three ids: 0xfffffffe, 0xffffffff and then 0x100000000, which is out
         // of range.
         packed(w, 0), packed(w, 0), packed(w, 3), packed(w, (0xfffffffeull << 1) | 1), packed(w, 1);
       }),
       "network id out of range"},
      {"an index past the table's size", bytes([&](NetWriter& w) {
         // 7 in the low bits calls for the extra value, and 7 + 249 = 256 is one past the last
         // index, 255.
         packed(w, 0), packed(w, 1), corner(w, 0, 0), packed(w, 1), packed(w, (1 << 3) | 7), packed(w, 249);
       }),
       "template index out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    Decode(c.bytes, &error);
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(CompactSpawns, FiveHundredShotsOfOneFrameArriveAsOneMessageWithTheirStarts) {
  ShotSession s;
  // Drops what joining sent, so the counts below cover the shots alone.
  s.recorder->sent.clear();
  std::vector<SceneObject*> shots;
  // Every third shot from i = 0 has the other template: 167 single shots and 167 groups after
  // them, the last just i = 499, make the 334 runs in the size bound below. The positions span
  // about 20 m in x, which is what calls for 12 bits an offset.
  for (int i = 0; i < 500; ++i)
    shots.push_back(s.Fire({-10 + 0.04f * static_cast<float>(i), 0, 10 - 0.03f * static_cast<float>(i)},
                           static_cast<float>(i) * 0.72f - 180, i % 3 ? kShotAsset : kOtherShotAsset));
  // Batches leave with a tick of three frames, so stepping exactly kTick frames takes in one tick.
  s.Step(kTick);
  EXPECT_EQ(s.Sent(MessageKind::CompactSpawns).size(), 1u);
  EXPECT_TRUE(s.Sent(MessageKind::Spawn).empty());
  // The templates go once, with the first batch that uses them.
  CompactSpawnsMessage batch = Decode(s.Sent(MessageKind::CompactSpawns)[0].bytes);
  EXPECT_EQ(batch.newTemplates.size(), 2u);
  // Five bytes a shot (12 bits an offset in a 20 m room); the two templates alternate, so
  // runs of one or two ids, two bytes each.
  EXPECT_LE(s.Sent(MessageKind::CompactSpawns)[0].bytes.size(), 500 * 5 + 334 * 2 + 80u);

  ASSERT_EQ(s.ClientShots().size(), 500u);
  for (SceneObject* server : shots) {
    auto* fired = server->GetComponent<TestShot>();
    TestShot* copy = s.ClientShot(fired->NetId());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->startedWithItsStart);
    EXPECT_EQ(copy->Identity()->AssetId(), fired->Identity()->AssetId());
    // MakeShot places nothing, so a right transform shows that the start was applied to the object
    // as well as handed to the behaviour.
    for (Vector3 at : {copy->startPosition, copy->Owner().GetTransform().Position()}) {
      EXPECT_NEAR(at.x, fired->startPosition.x, kPositionTolerance);
      EXPECT_NEAR(at.z, fired->startPosition.z, kPositionTolerance);
    }
    EXPECT_LE(AngleDifference(HeadingDegrees(copy->startRotation), HeadingDegrees(fired->startRotation)),
              kHeadingTolerance);
    EXPECT_FALSE(copy->HasAuthority());
  }
  // The next frame's shot refers to the table the client has by now.
  s.recorder->sent.clear();
  s.Fire({1, 0, 1}, 0, kOtherShotAsset);
  s.Step(kTick);
  ASSERT_EQ(s.Sent(MessageKind::CompactSpawns).size(), 1u);
  EXPECT_TRUE(Decode(s.Sent(MessageKind::CompactSpawns)[0].bytes).newTemplates.empty());
  EXPECT_EQ(s.ClientShots().size(), 501u);
  EXPECT_EQ(s.Client().log.Count(LogType::Warning), 0u);
}

TEST(CompactSpawns, RemovalsGoInTheFramesBatchAndShotsThatComeAndGoInOneFrameAreNeverSent) {
  ShotSession s;
  std::vector<SceneObject*> older;
  for (int i = 0; i < 20; ++i) older.push_back(s.Fire({static_cast<float>(i), 0, 0}, 90));
  s.Step(kTick);
  ASSERT_EQ(s.ClientShots().size(), 20u);
  s.recorder->sent.clear();
  {
    Runtime::Scope scope(s.host->runtime);
    for (SceneObject* shot : older) s.host->Server().Destroy(shot);
    // Fired and gone before the frame ends: the client hears of neither.
    for (int i = 0; i < 5; ++i) s.host->Server().Destroy(s.Fire({0, 0, static_cast<float>(i)}, 0));
  }
  SceneObject* kept = s.Fire({3, 0, 3}, 0);
  s.Step(kTick);
  ASSERT_EQ(s.Sent(MessageKind::CompactSpawns).size(), 1u);
  EXPECT_TRUE(s.Sent(MessageKind::Destroy).empty());
  CompactSpawnsMessage batch = Decode(s.Sent(MessageKind::CompactSpawns)[0].bytes);
  EXPECT_EQ(batch.removals.size(), 20u);
  ASSERT_EQ(batch.spawns.size(), 1u);
  EXPECT_EQ(batch.spawns[0].netId, kept->GetComponent<NetworkIdentity>()->NetId());
  ASSERT_EQ(s.ClientShots().size(), 1u);
  EXPECT_EQ(s.Client().log.Count(LogType::Warning), 0u);
}

TEST(CompactSpawns, ChangesAndCallsOfTheFrameComeAfterTheObjectsSpawn) {
  ShotSession s;
  SceneObject* shot = s.Fire({2, 0, 2}, 0);
  {
    Runtime::Scope scope(s.host->runtime);
    auto* fired = shot->GetComponent<TestShot>();
    fired->RpcFlash(7);    // a call sent at once, in the middle of the frame
    fired->charge = 0.5f;  // a change sent at the frame's end
  }
  // If the call or the change overtook the batch, the client would have no object with this id to
  // apply it to, and the checks below would miss the value or find a warning.
  s.Step(2);
  TestShot* copy = s.ClientShot(shot->GetComponent<NetworkIdentity>()->NetId());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->flashes, std::vector<int>{7});
  EXPECT_FLOAT_EQ(copy->charge.Get(), 0.5f);
  EXPECT_EQ(s.Client().log.Count(LogType::Warning), 0u);
}

TEST(CompactSpawns, AClientThatDroppedItsCopyTakesTheServersRemovalQuietly) {
  ShotSession s;
  SceneObject* first = s.Fire({1, 0, 0}, 0);
  SceneObject* second = s.Fire({2, 0, 0}, 0);
  s.Step(kTick);
  std::uint32_t firstId = first->GetComponent<NetworkIdentity>()->NetId();
  std::uint32_t secondId = second->GetComponent<NetworkIdentity>()->NetId();
  // The client's copies end early (a contact there): one by itself, one in the middle of a
  // change the server sends meanwhile.
  s.Client().runtime.Destroy(&s.ClientShot(firstId)->Owner());
  s.Client().runtime.Destroy(&s.ClientShot(secondId)->Owner());
  // Lets the client carry out its own removals before the server changes or destroys the same
  // objects.
  s.Step(kTick);
  {
    Runtime::Scope scope(s.host->runtime);
    second->GetComponent<TestShot>()->charge = 0.25f;
  }
  s.Step(kTick);
  {
    Runtime::Scope scope(s.host->runtime);
    s.host->Server().Destroy(first);
    s.host->Server().Destroy(second);
  }
  s.Step(2);
  EXPECT_EQ(s.Client().log.Count(LogType::Warning), 0u);
  // An id this client never had is still reported, in a batch and alone.
  for (std::vector<std::uint8_t> bytes : {EncodeMessage(CompactSpawnsMessage{{}, {}, {9000}}).Take(),
                                          EncodeMessage(DestroyMessage{9001}).Take()}) {
    // The bytes are handed to the client directly rather than through the network, so its runtime
    // has to be made current by hand.
    Runtime::Scope scope(s.Client().runtime);
    s.Client().Client().HandleMessage(bytes);
  }
  EXPECT_EQ(s.Client().log.Count("removal of unknown network id 9000"), 1u);
  EXPECT_EQ(s.Client().log.Count("unknown network id 9001"), 1u);
}

TEST(CompactSpawns, AHostileBatchIsDroppedWholeOrPassedOverWithOneLine) {
  ShotSession s;
  s.Fire({1, 0, 1}, 0);
  s.Step(kTick);
  ASSERT_EQ(s.ClientShots().size(), 1u);
  std::size_t knownTemplates = 1;  // the server's table for this client has the first shot's
  auto pose = *CompactPose::From({5, 0, 5}, Quaternion::Identity());
  struct Case {
    const char* what;
    CompactSpawnsMessage batch;
    const char* logged;
  };
  // In the first batch 70000 uses index 0, which the table has, yet it is dropped along with
  // 70001. The second would bring the table to 1 + 256 = 257 entries. The third brings a template
  // that takes index 1, and its three spawns share one log line. It comes last because the first
  // case's text counts on a table of one.
  std::vector<Case> cases{
      {"an index the table does not have",
       {{}, {{70000, 0, pose}, {70001, static_cast<std::uint32_t>(knownTemplates), pose}}, {}},
       "unknown template index 1 (the table has 1)"},
      {"a table past its size",
       {std::vector<std::string>(kMaxCompactTemplates, kShotAsset), {{70002, 0, pose}}, {}},
       "the template table would grow past 256 entries"},
      {"spawns of a template nobody makes",
       {{"ffffffffffffffffffffffffffffffff"}, {{70003, 1, pose}, {70004, 1, pose}, {70005, 1, pose}}, {}},
       "unknown asset id 'ffffffffffffffffffffffffffffffff' for network id 70003 (and 2 more spawns)"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log builds up over the cases, so the count is compared before and after.
    std::size_t before = s.Client().log.Count(c.logged);
    Runtime::Scope scope(s.Client().runtime);
    s.Client().Client().HandleMessage(EncodeMessage(c.batch).Take());
    EXPECT_EQ(s.Client().log.Count(c.logged), before + 1);
  }
  // Nothing was made, and the table still reads as the server's: its next shot arrives.
  EXPECT_EQ(s.ClientShots().size(), 1u);
  // Uses the first shot's template, index 0 in the client's table, so it arrives if the batches
  // above left that entry alone.
  s.Fire({2, 0, 2}, 0);
  s.Step(kTick);
  EXPECT_EQ(s.ClientShots().size(), 2u);
}

}  // namespace
}  // namespace tamo::engine::nettest
