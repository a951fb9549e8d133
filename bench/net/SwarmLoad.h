#pragma once

// The swarm of the wire benchmarks (bench/enemies, bench/net): enemies of the shipped swarm
// template released by the server, and players walking circles so every chase step re-aims.
#include <cmath>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/scene/SceneObject.h"
#include "game/enemies/Hybrid_DestroyMe.h"
#include "game/player/PlayerController.h"

namespace tamo {

// `count` swarm enemies of the shipped template on a grid of 1 m around the start room's
// centre, 6 m and more from it, released by the server.
inline std::vector<engine::Ref<Hybrid_DestroyMe>> ReleaseSwarm(engine::Runtime& server, int count) {
  engine::Runtime::Scope scope(server);
  engine::NetworkServer& net = engine::NetworkSession::Of(server).Server();
  std::vector<engine::Ref<Hybrid_DestroyMe>> swarm;
  for (int i = 0; static_cast<int>(swarm.size()) < count; ++i) {
    const float x = static_cast<float>(i % 48) - 24, z = static_cast<float>(i / 48) - 24;
    if (std::abs(x) < 6 && std::abs(z) < 6) continue;
    engine::SceneObject* object = net.InstantiateTemplate("templates/Enemy_Swarm", engine::Vector3{x, 0, z});
    if (!object) return {};
    net.Spawn(object);
    swarm.emplace_back(object->GetComponent<Hybrid_DestroyMe>());
  }
  return swarm;
}

// A device's own player walks a circle of 4 m at 4 m/s (`phase` apart from the others), so
// every chase step re-aims.
inline void WalkPlayer(engine::Runtime& device, double time, float phase = 0) {
  PlayerController* player = PlayerController::Instance(device);
  if (!player) return;
  const float angle = static_cast<float>(time) + phase;
  player->GetTransform().SetPosition({4 * std::cos(angle), 0, 4 * std::sin(angle)});
}

}  // namespace tamo
