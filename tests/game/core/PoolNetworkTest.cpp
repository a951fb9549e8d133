#include <gtest/gtest.h>

#include <memory>

#include "tests/game/core/PoolNetworkSupport.h"
#include "tests/game/core/PoolTestSupport.h"

namespace tamo::testing {
namespace {

using engine::SceneObject;
using engine::Vector3;

// The host serves a pooled network template; the client keeps a pool of it.
class PooledNetworkObjects : public ::testing::Test, public gametest::Session<PoolDevice> {
 protected:
  engine::testing::TempFolder folder;

  PooledNetworkObjects() : Session(5) {
    WritePoolContent(folder.Path());
    host = std::make_unique<PoolDevice>(network, 11, folder.Path());
    AddClient(std::make_unique<PoolDevice>(network, 22, folder.Path()));
    client().Do([&] { client().runtime.Content().Instantiate("templates/Pools"); });
  }
  void SetUp() override {
    ASSERT_NE(ClientPools(), nullptr);
    ASSERT_TRUE(host->manager->StartHost());
    ASSERT_TRUE(client().manager->StartClient());
    ASSERT_TRUE(StepUntil([&] { return client().Client().SpawnedObjects().size() == 2; })) << Logs();
  }
  PoolDevice& client() { return *clients[0]; }
  PoolManager* ClientPools() { return PoolManager::Instance(client().runtime); }
  PoolManager::TypePoolManager& ClientDrones() { return *ClientPools()->NetworkedPool(kDroneAsset); }

  // Fires a drone on the server; its network id.
  std::uint32_t SpawnDrone(Vector3 at) {
    engine::Runtime::Scope scope(host->runtime);
    SceneObject* drone = host->Server().InstantiateTemplate("templates/Drone", at);
    EXPECT_NE(drone, nullptr);
    EXPECT_TRUE(host->Server().Spawn(drone));
    return drone->GetComponent<engine::NetworkIdentity>()->NetId();
  }
  SceneObject* ClientCopy(std::uint32_t netId) {
    engine::NetworkIdentity* identity = client().Client().FindSpawned(netId);
    return identity ? &identity->Owner() : nullptr;
  }
  void RemoveOnServer(std::uint32_t netId) {
    engine::Runtime::Scope scope(host->runtime);
    host->Server().Destroy(&host->Server().FindSpawned(netId)->Owner());
  }
};

TEST_F(PooledNetworkObjects, TheClientTakesASpawnFromItsPoolAndGivesItBackOnTheServersRemoval) {
  const std::uint32_t first = SpawnDrone({3, 0, 4});
  ASSERT_TRUE(StepUntil([&] { return ClientCopy(first) != nullptr; })) << Logs();
  engine::Ref<SceneObject> copy = ClientCopy(first);
  EXPECT_TRUE(copy->ActiveSelf());
  EXPECT_NEAR(copy->GetTransform().Position().x, 3, 1e-4);
  EXPECT_NEAR(copy->GetTransform().Position().z, 4, 1e-4);
  ASSERT_EQ(ClientDrones().ActivePool().size(), 1u);
  EXPECT_EQ(ClientDrones().ActivePool().front()._object, copy);

  RemoveOnServer(first);
  ASSERT_TRUE(StepUntil([&] { return ClientCopy(first) == nullptr; })) << Logs();
  Step(2);
  // Kept, inactive, in the idle list: not destroyed.
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->ActiveSelf());
  EXPECT_TRUE(ClientDrones().ActivePool().empty());
  ASSERT_EQ(ClientDrones().IdlePool().size(), 1u);

  // The next spawn of the template is the same object again, where the server put it.
  const std::uint32_t second = SpawnDrone({-2, 0, 1});
  ASSERT_TRUE(StepUntil([&] { return ClientCopy(second) != nullptr; })) << Logs();
  EXPECT_EQ(ClientCopy(second), copy.Get());
  EXPECT_TRUE(copy->ActiveSelf());
  EXPECT_NEAR(copy->GetTransform().Position().x, -2, 1e-4);
  EXPECT_TRUE(ClientDrones().IdlePool().empty());
}

// Putting every object back must not leave a networked one half on the network: the server
// takes its own off every client first, so a later hand-out reaches them as a new spawn.
TEST_F(PooledNetworkObjects, TheServersReturnOfEverythingTakesItsObjectsOffTheClientsFirst) {
  host->Do([&] { host->runtime.Content().Instantiate("templates/Pools"); });
  PoolManager* hostPools = PoolManager::Instance(host->runtime);
  ASSERT_NE(hostPools, nullptr);
  auto handOut = [&](Vector3 at) {
    engine::Runtime::Scope scope(host->runtime);
    SceneObject* drone = hostPools->GetNetworkedPooledObject(at, kDroneAsset);
    EXPECT_TRUE(host->Server().Spawn(drone));
    return drone->GetComponent<engine::NetworkIdentity>()->NetId();
  };
  const std::uint32_t first = handOut({3, 0, 4});
  ASSERT_TRUE(StepUntil([&] { return ClientCopy(first) != nullptr; })) << Logs();
  host->Do([&] { hostPools->ReturnAllObjectsToPools(); });
  ASSERT_TRUE(StepUntil([&] { return ClientCopy(first) == nullptr; }, 30)) << Logs();
  EXPECT_EQ(host->Server().FindSpawned(first), nullptr);

  const std::uint32_t second = handOut({-2, 0, 1});
  EXPECT_NE(second, first);
  ASSERT_TRUE(StepUntil([&] { return ClientCopy(second) != nullptr; }, 30)) << Logs();
  EXPECT_NEAR(ClientCopy(second)->GetTransform().Position().x, -2, 1e-4);
}

// A client's copy of what the server still has stays out until the server removes it: back
// early, the pool could hand the one object out again under a second network id.
TEST_F(PooledNetworkObjects, AClientsReturnOfEverythingKeepsTheCopiesTheServerStillHas) {
  const std::uint32_t first = SpawnDrone({3, 0, 4});
  ASSERT_TRUE(StepUntil([&] { return ClientCopy(first) != nullptr; })) << Logs();
  engine::Ref<SceneObject> copy = ClientCopy(first);
  client().Do([&] { ClientPools()->ReturnAllObjectsToPools(); });
  EXPECT_TRUE(copy->ActiveSelf());
  EXPECT_EQ(ClientDrones().ActivePool().size(), 1u);

  const std::uint32_t second = SpawnDrone({-2, 0, 1});
  ASSERT_TRUE(StepUntil([&] { return ClientCopy(second) != nullptr; })) << Logs();
  EXPECT_NE(ClientCopy(second), copy.Get());
  RemoveOnServer(first);
  ASSERT_TRUE(StepUntil([&] { return ClientCopy(first) == nullptr; })) << Logs();
  ASSERT_NE(ClientCopy(second), nullptr);
  EXPECT_TRUE(ClientCopy(second)->ActiveSelf());
}

TEST_F(PooledNetworkObjects, AClientWhoseManagerIsGoneMakesAndDestroysSpawnsItself) {
  client().Do([&] { client().runtime.Destroy(&ClientPools()->Owner()); });
  Step();
  ASSERT_EQ(ClientPools(), nullptr);
  const std::uint32_t drone = SpawnDrone({1, 0, 1});
  ASSERT_TRUE(StepUntil([&] { return ClientCopy(drone) != nullptr; })) << Logs();
  engine::Ref<SceneObject> copy = ClientCopy(drone);
  RemoveOnServer(drone);
  ASSERT_TRUE(StepUntil([&] { return !copy; })) << Logs();
}

}  // namespace
}  // namespace tamo::testing
