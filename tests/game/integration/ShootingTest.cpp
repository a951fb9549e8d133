// A joined client's player picks an enemy by itself and fires: its device sends the shots,
// the server makes the bullets, and every device sees them fly.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "IntegrationTestSupport.h"
#include "engine/net/NetworkIdentity.h"
#include "game/enemies/EnemyBase.h"
#include "game/player/StickControllerBase.h"
#include "game/projectiles/Bullet.h"

namespace tamo::integrationtest {
namespace {

constexpr const char* kEnemyAsset = "656e656d79000000000000000000000b";

SceneObject* MakeStandingEnemy(Runtime& runtime, Vector3 position) {
  SceneObject* object = runtime.CreateObject("Enemy");
  object->SetTag("Enemy");
  object->GetTransform().SetPosition(position);
  object->AddComponent<engine::NetworkIdentity>()->assetId = kEnemyAsset;
  object->AddComponent<EnemyBase>()->lastPos = position;  // it stands
  return object;
}

TEST(ShootingAcrossDevices, AClientsPlayerFiresAndTheServersBulletsFlyEverywhere) {
  GameSession session(1);
  ASSERT_NO_FATAL_FAILURE(session.Start());
  session.BeginFight();
  GameDevice& client = *session.clients[0];
  client.SpawnInCode(kEnemyAsset, MakeStandingEnemy);
  PlayerController* serverCopy = session.ServerCopy("client0");
  ASSERT_NE(serverCopy, nullptr);
  const Vector3 standing = serverCopy->GetTransform().Position();
  session.host->Do([&] {
    SceneObject* enemy = MakeStandingEnemy(session.host->runtime, standing + Vector3{3, 0, 0});
    session.host->Server().Spawn(enemy);
  });
  // Released, this stick shoots by itself.
  client.Do([&] { client.runtime.CreateObject("Stick")->AddComponent<SingleAimMoveStickController>(); });

  std::set<std::uint32_t> onServer, onClient;
  float farthestStart = 0;
  for (int frame = 0; frame < 120; ++frame) {
    session.Step();
    for (Bullet* bullet : session.host->runtime.FindObjectsOfType<Bullet>()) {
      if (bullet->ownerPlayerId != "client0") continue;
      onServer.insert(bullet->NetId());
      farthestStart = std::max(farthestStart, Vector3::Distance(bullet->entityPosition.Get(), standing));
    }
    for (Bullet* bullet : client.runtime.FindObjectsOfType<Bullet>()) onClient.insert(bullet->NetId());
  }
  PlayerController* own = session.OwnCopy(0);
  ASSERT_NE(own->target(), nullptr);
  EXPECT_EQ(own->target()->Name(), "Enemy");
  // The pistol fires four times a second: two seconds give some eight shots.
  EXPECT_GE(onServer.size(), 6u) << session.Logs();
  EXPECT_LE(onServer.size(), 9u);
  EXPECT_GE(onClient.size(), onServer.size() - 1) << "the last may still be on its way";
  EXPECT_LT(farthestStart, 1.5f) << "shots leave the client's muzzle";
  EXPECT_EQ(session.host->log.Count("CmdFire"), 0u) << session.Logs();
  EXPECT_EQ(own->PlayerState.Get(), PlayerController::State::ATTACKING);
}

}  // namespace
}  // namespace tamo::integrationtest
