#pragma once

// A device of the game for the networked pool tests: the game installed, content from a test
// folder, players made in code, and (when asked) a pool manager made from the folder's
// "templates/Pools".

#include <cstdint>
#include <filesystem>

#include "engine/content/ContentLoader.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkServer.h"
#include "game/core/GameSetup.h"
#include "game/core/PoolManager.h"
#include "tests/game/support/GameDevices.h"

namespace tamo::testing {

inline constexpr const char* kPoolPlayerAsset = "706c61796572";

inline engine::SceneObject* MakePlainPoolPlayer(engine::Runtime& runtime, engine::Vector3 position) {
  engine::SceneObject* object = runtime.CreateObject("Player");
  object->GetTransform().SetPosition(position);
  object->AddComponent<engine::NetworkIdentity>()->assetId = kPoolPlayerAsset;
  return object;
}

struct PoolDevice
    : gametest::Device<gametest::CodePlayersManager<engine::NetworkManager, MakePlainPoolPlayer>> {
  PoolDevice(engine::MemoryNetwork& network, std::uint64_t seed, const std::filesystem::path& content,
             bool withPools = false)
      : Device(gametest::DeviceConfig(seed, content)) {
    engine::Runtime::Scope scope(runtime);
    InstallGame(runtime);
    runtime.Scenes().CreateScene("Boot");
    AddManager(network);
    SpawnInCode(kPoolPlayerAsset, MakePlainPoolPlayer);
    if (withPools) runtime.Content().Instantiate("templates/Pools");
  }
  PoolManager* Pools() { return PoolManager::Instance(runtime); }
};

}  // namespace tamo::testing
