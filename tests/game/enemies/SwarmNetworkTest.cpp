/*
 * Follows swarm enemies from a spawn point on the host to their copies on a client: speed and
 * target arrive there, a removal asked for by the client is refused, and a death on the host
 * removes the copy too. The host makes the decisions, so the test changes things there and waits
 * for the client to show them.
 */
#include <gtest/gtest.h>

#include "engine/net/NetworkGuards.h"
#include "game/core/Debug.h"
#include "tests/game/enemies/SwarmTestSupport.h"

namespace tamo::enemytest {
namespace {

class SwarmAcrossDevices : public ::testing::Test, public SwarmSession {
 protected:
  SwarmAcrossDevices() : SwarmSession(1) {}
  void SetUp() override {
    ASSERT_TRUE(Start()) << Logs();
    hostPlayer().GetTransform().SetPosition({0, 0, 40});
  }
  EnemyDevice& client() { return *clients[0]; }
  // Finds the host's enemy behind a client's copy. The two are separate objects in separate
  // runtimes, so they are matched by network id; null if the host has none with it.
  Hybrid_DestroyMe* Served(const Hybrid_DestroyMe& copy) {
    for (Hybrid_DestroyMe* enemy : Swarm())
      if (enemy->NetId() == copy.NetId()) return enemy;
    return nullptr;
  }
};

TEST_F(SwarmAcrossDevices, TheClientWalksTheSwarmTheServerReleasesAndSeesItDie) {
  Hybrid_EnemySpawnPoint& point = SpawnPoint({10, 0, 0}, 0.5f, 2);
  ASSERT_TRUE(StepUntil([&] { return Swarm(client()).size() == 2; })) << Logs();
  // The chase has given every enemy its speed and destination by now.
  StepSeconds(1.1);
  for (Hybrid_DestroyMe* copy : Swarm(client())) {
    EXPECT_FLOAT_EQ(copy->NavMeshSpeed.Get(), 2);
    ASSERT_NE(copy->myAgent.Get(), nullptr);
    EXPECT_FLOAT_EQ(copy->myAgent->Speed(), 2) << "the hook set the client's agent";
    // Walking to where the server has the nearest player.
    Hybrid_DestroyMe* served = Served(*copy);
    ASSERT_NE(served, nullptr);
    // Checked before the cast below: -1 stands for no target and would turn into a huge index.
    ASSERT_GE(served->TargetP, 0);
    const Vector3 nearest =
        match().activePlayers[static_cast<size_t>(served->TargetP)]->GetTransform().Position();
    EXPECT_EQ(served->NavMeshTarget.Get(), nearest);
    EXPECT_EQ(copy->NavMeshTarget.Get(), nearest);
    EXPECT_EQ(copy->spawnPoint.Get(), nullptr) << "the point is the server's";
    EXPECT_EQ(copy->GetTransform().Position(), (Vector3{10, 0, 0}));
  }

  // Only the server removes one.
  Hybrid_DestroyMe& copy = *Swarm(client()).front();
  client().Do([&] {
    Debug::SetLogLevel(2);  // warnings through
    copy.KillMeNow();
  });
  Step(3);
  EXPECT_EQ(Swarm(client()).size(), 2u);
  // The refused call leaves exactly one warning, which needs the log level set above to get
  // through.
  EXPECT_EQ(client().log.Count(engine::ServerOnlyText("void Hybrid_DestroyMe::KillMeNow()")), 1u);

  Hybrid_DestroyMe* served = Served(copy);
  ASSERT_NE(served, nullptr);
  host->runtime.Ecs().Add<DeadData>(served->Entity());
  ASSERT_TRUE(StepUntil([&] { return copy.IsDead.Get(); }, 30)) << Logs();
  // Both handles are taken while the enemy still exists, since neither the copy nor the served
  // enemy may be touched once it is removed.
  const engine::Ref<SceneObject> gone(&copy.Owner());
  const engine::Entity servedEntity = served->Entity();
  ASSERT_TRUE(StepUntil([&] { return !gone.IsAlive(); }, 90)) << Logs();
  EXPECT_FALSE(host->runtime.Ecs().IsAlive(servedEntity)) << "its entity went with it";
  // The point's timer ran on while it was full: it soon fills the place again.
  ASSERT_TRUE(StepUntil([&] { return Swarm(client()).size() == 2; }, 60)) << Logs();
  // Back at 2 means that the dead enemy was counted off before its successor was counted on.
  EXPECT_EQ(point.EnemyCount, 2);
}

}  // namespace
}  // namespace tamo::enemytest
