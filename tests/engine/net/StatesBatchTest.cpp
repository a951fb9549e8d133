// Batched state with repeats: objects whose changes of a tick are the same bytes (a swarm sent
// after one player) cost about two bytes each after the first, and a malformed batch applies
// nothing.
#include "engine/net/StatesBatch.h"
#include "tests/engine/net/RecordingSession.h"

namespace tamo::engine::nettest {
namespace {

StatesBatch Read(const std::vector<std::uint8_t>& bytes) {
  StatesBatch batch;
  NetReader reader(std::span<const std::uint8_t>(bytes).subspan(1));
  EXPECT_TRUE(batch.Read(reader) && reader.ExpectEnd()) << reader.Error();
  return batch;
}

TEST(NetworkStateBatches, ObjectsWithTheSameChangesGoAsRepeatsAndEachCopyGetsThem) {
  RecordedSession s(1);
  s.Join();
  std::vector<SceneObject*> swarm;
  {
    Runtime::Scope scope(s.host->runtime);
    for (int i = 0; i < 40; ++i) {
      swarm.push_back(MakePlayer(s.host->runtime, {static_cast<float>(i), 0, 3}));
      ASSERT_TRUE(s.host->Server().Spawn(swarm.back()));
    }
  }
  s.Step(10);
  s.recorder->sent.clear();
  // Two groups chase two players: two different values, each repeated; one also changes its level.
  for (std::size_t i = 0; i < swarm.size(); ++i) {
    auto* member = swarm[i]->GetComponent<TestPlayer>();
    member->health = i % 2 ? 55.f : 70.f;
    if (i == 7) member->level = 2;
  }
  s.Step(12);
  const auto batches = s.recorder->Of(MessageKind::States);
  ASSERT_EQ(batches.size(), 1u);
  StatesBatch batch = Read(batches[0].bytes);
  ASSERT_EQ(batch.entries.size(), swarm.size());
  int repeats = 0;
  for (const auto& entry : batch.entries) repeats += entry.repeat;
  EXPECT_EQ(repeats, 37);  // all but the first of each value and the one with a level
  // Each repeat is a head and an index: two bytes here.
  const std::size_t written = batch.bodies[0].size() + 1;
  EXPECT_LE(batches[0].bytes.size(), 2 + 3 * written + 2 * 37 + 2);
  for (std::size_t i = 0; i < swarm.size(); ++i) {
    const std::uint32_t netId = swarm[i]->GetComponent<NetworkIdentity>()->NetId();
    TestPlayer* copy = s.clients[0]->PlayerWithNetId(netId);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->health.Get(), i % 2 ? 55.f : 70.f);
    EXPECT_EQ(copy->level.Get(), i == 7 ? 2 : 0);
  }
}

TEST(NetworkStateBatches, AMalformedBatchIsDroppedWithItsReasonAndAppliesNothing) {
  Session s(1);
  s.Join();
  Device& client = *s.clients[0];
  TestPlayer* player = client.LocalPlayer();
  std::uint32_t netId = player->NetId();
  // The player's health to 5: behaviour 0, dirty bit 1, the float.
  NetWriter health;
  health.Packed(netId);
  std::uint64_t behaviours = 1, dirty = 1;
  health.Packed(behaviours);
  health.Packed(dirty);
  float five = 5;
  health.Float(five);
  auto batch = [&](std::uint32_t count, const std::function<void(NetWriter&)>& entries) {
    NetWriter w;
    std::uint8_t kind = static_cast<std::uint8_t>(MessageKind::States);
    w.Byte(kind);
    w.Packed(count);
    entries(w);
    return w.Take();
  };
  auto written = [&](NetWriter& w) {
    std::uint64_t head = std::uint64_t{health.Size()} << 1;
    w.Packed(head);
    w.Append(health.Bytes());
  };
  auto repeat = [](std::uint64_t idStep, std::uint32_t of) {
    return [=](NetWriter& w) {
      std::uint64_t head = (idStep << 1) | 1;
      w.Packed(head);
      std::uint32_t index = of;
      w.Packed(index);
    };
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* logged;
  };
  std::vector<Case> cases{
      {"repeat of an entry not there", batch(2, [&](NetWriter& w) { written(w), repeat(1, 1)(w); }),
       "repeated state of an entry not in the batch"},
      {"repeat before any entry", batch(2, [&](NetWriter& w) { repeat(1, 0)(w), written(w); }),
       "repeated state of an entry not in the batch"},
      {"repeat with the same id", batch(2, [&](NetWriter& w) { written(w), repeat(0, 0)(w); }),
       "network id out of order"},
      {"repeat past 32 bits of id", batch(2, [&](NetWriter& w) { written(w), repeat(0xffffffffull, 0)(w); }),
       "network id out of order"},
      {"entry longer than the message",
       batch(2,
             [&](NetWriter& w) {
               written(w);
               std::uint64_t head = 400 << 1;
               w.Packed(head);
             }),
       "truncated"},
      {"entry without an id",
       batch(2,
             [&](NetWriter& w) {
               written(w);
               std::uint64_t head = 0;
               w.Packed(head);
             }),
       "without a network id"},
      {"fewer entries than counted", batch(3, [&](NetWriter& w) { written(w), repeat(1, 0)(w); }),
       "truncated"},
      {"repeats adding up past their cap",
       batch(60000,
             [&](NetWriter& w) {
               written(w);
               for (int i = 1; i < 60000; ++i) repeat(1, 0)(w);
             }),
       "repeated states past 256 KB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t before = client.log.Count(c.logged);
    client.Client().HandleMessage(c.bytes);
    EXPECT_EQ(client.log.Count(c.logged), before + 1);
    EXPECT_FLOAT_EQ(player->health.Get(), 100.f);  // not even the well-formed first entry
  }
  // A well-formed batch with a repeat of an id the client does not have applies the rest.
  client.Client().HandleMessage(batch(2, [&](NetWriter& w) { written(w), repeat(5000, 0)(w); }));
  EXPECT_FLOAT_EQ(player->health.Get(), 5.f);
  EXPECT_EQ(client.log.Count("unknown network id " + std::to_string(netId + 5000)), 1u);
}

}  // namespace
}  // namespace tamo::engine::nettest
