#pragma once

// Whole fights in the test room: grunts from the shipped template on the server, players
// placed where a fight wants them and a client's stick that shoots by itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IntegrationTestSupport.h"
#include "engine/math/Ground.h"
#include "engine/scene/SceneObject.h"
#include "game/enemies/Enemy_Grunt.h"
#include "game/player/StickControllerBase.h"
#include "game/projectiles/Bullet.h"

namespace tamo::integrationtest {

inline constexpr const char* kGruntTemplate = "templates/Enemy_Grunt";

struct CombatSession : GameSession {
  using GameSession::GameSession;

  // An enemy made from a shipped template, spawned by the server on every device.
  template <class E = EnemyBase>
  E* SpawnEnemy(const std::string& address, Vector3 position, Behavior behavior = Behavior::STATIC) {
    E* enemy = nullptr;
    host->Do([&] {
      SceneObject* object = host->Server().InstantiateTemplate(address, position);
      if (!object || !(enemy = object->GetComponent<E>())) return;
      host->Server().Spawn(object);
      enemy->SetBehavior(behavior);
    });
    return enemy;
  }
  Enemy_Grunt* SpawnGrunt(Vector3 position, Behavior behavior = Behavior::STATIC) {
    return SpawnEnemy<Enemy_Grunt>(kGruntTemplate, position, behavior);
  }
  // Every device's copy of the enemy with this network id (null where it is gone).
  std::vector<EnemyBase*> CopiesOf(std::uint32_t netId) {
    std::vector<EnemyBase*> copies;
    for (GameDevice* device : Devices()) copies.push_back(EnemyWithNetId(*device, netId));
    return copies;
  }
  static EnemyBase* EnemyWithNetId(GameDevice& device, std::uint32_t netId) {
    for (EnemyBase* enemy : device.runtime.FindObjectsOfType<EnemyBase>())
      if (enemy->NetId() == netId) return enemy;
    return nullptr;
  }
  static size_t EnemiesOn(GameDevice& device) { return device.runtime.FindObjectsOfType<EnemyBase>().size(); }

  // Moves a player the way the server does (its owner's device moves it), then waits until
  // every device has it there.
  void Place(const std::string& id, Vector3 spot) {
    host->Do([&] { ServerCopy(id)->TargetRpcTeleportToPosition(spot); });
    std::string seen;
    ASSERT_TRUE(StepUntil([&] {
      seen.clear();
      bool there = true;
      for (GameDevice* device : Devices()) {
        const Vector3 at = device->PlayerWithId(id)->GetTransform().Position();
        seen += " (" + std::to_string(at.x) + ", " + std::to_string(at.z) + ")";
        there = there && engine::ToGround(at - spot).Magnitude() <= 0.05f;
      }
      return there;
    })) << id
        << " never arrived; seen at" << seen;
  }
  // `near` at `spot`, the other players in far corners of the test room (clear of its
  // scene change pad in the south-east corner).
  void Spread(const std::string& near, Vector3 spot) {
    const Vector3 corners[] = {{-8.5f, 0, -8.5f}, {8.5f, 0, -4.5f}};
    int corner = 0;
    for (const char* id : {"host", "client0", "client1"})
      ASSERT_NO_FATAL_FAILURE(Place(id, id == near ? spot : corners[corner++]));
  }
  // The client's stick, released, so its player aims and fires by itself.
  void GiveStick(int client) {
    GameDevice& device = *clients[static_cast<size_t>(client)];
    device.Do([&] { device.runtime.CreateObject("Stick")->AddComponent<SingleAimMoveStickController>(); });
  }
  // Every device's view of every player's health, "id=health" in device order.
  std::vector<std::string> HealthEverywhere(GameDevice& device) {
    std::vector<std::string> seen;
    for (const char* id : {"host", "client0", "client1"})
      if (PlayerController* player = device.PlayerWithId(id))
        seen.push_back(std::string(id) + "=" + std::to_string(player->_Health.Get()));
    return seen;
  }
  // The server's bullets of one shooter (a player's id) in flight now.
  std::vector<Bullet*> ServerBulletsOf(const std::string& ownerId) {
    std::vector<Bullet*> found;
    for (Bullet* bullet : host->runtime.FindObjectsOfType<Bullet>())
      if (bullet->ownerPlayerId == ownerId) found.push_back(bullet);
    return found;
  }
};

}  // namespace tamo::integrationtest
