/*
 * Writes a small scene file to a temporary content folder, loads it through the engine's normal
 * content path and checks that the authored values arrive on the network manager. Settings left
 * out of the file are checked against their defaults. Component types are registered before the
 * load, and frames are then stepped until the manager appears.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/match/TamoNetworkManager.h"
#include "game/match/TamoNetworkStartPosition.h"

namespace tamo {
namespace {

// The manager's settings come from content, the service address among them.
TEST(NetworkManagerContent, TheAuthoredSettingsReachTheManager) {
  namespace fs = std::filesystem;
  // The process id keeps test programs running at the same time out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("tamo-netmanager-" + std::to_string(::getpid()));
  fs::create_directories(root / "scenes");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the runtime reads it.
  std::ofstream(root / "scenes" / "Offline.json") << R"({"objects": [
      {"name": "NetworkManager", "components": [{"type": "TamoNetworkManager",
        "networkAddress": "192.0.2.10", "maxConnections": 4, "offlineScene": "Offline",
        "playerTemplate": "templates/Player", "spawnableTemplates": ["templates/Bullet"],
        "playerSpawnMethod": "Random", "autoCreatePlayer": false,
        "publicAddressService": "https://ip.example/", "dedicatedServerMinClients": 3}]},
      {"name": "Start", "components": [{"type": "TamoNetworkStartPosition"}]}]})";
  engine::RuntimeConfig config;
  config.contentRoot = root;
  engine::Runtime runtime(config);
  engine::LogCapture log(runtime.Log());
  engine::Runtime::Scope scope(runtime);
  // The type names in the scene file are looked up in this registry, so both registrations must
  // come before the load.
  RegisterTamoNetworkManagerComponents(runtime.Content().Types());
  Networking::RegisterTamoNetworkStartPositionComponents(runtime.Content().Types());
  runtime.Scenes().LoadSceneAsync("Offline", engine::LoadSceneMode::Single);
  // Loading is asynchronous, so frames are stepped until the manager exists, ten at most; a failed
  // load then ends in the assertion below, which prints the last log entry.
  for (int i = 0; i < 10 && !TamoNetworkManager::Instance(); ++i) runtime.Step(1.0 / 60.0);

  TamoNetworkManager* manager = TamoNetworkManager::Instance();
  ASSERT_NE(manager, nullptr) << (log.Entries().empty() ? "" : log.Entries().back().text);
  EXPECT_EQ(manager->networkAddress, "192.0.2.10");
  EXPECT_EQ(manager->maxConnections, 4);
  EXPECT_EQ(manager->onlineScene, "BattleManagers");  // not authored: the game's online scene
  EXPECT_EQ(manager->offlineScene, "Offline");
  EXPECT_EQ(manager->playerTemplate, "templates/Player");
  EXPECT_EQ(manager->spawnableTemplates, (std::vector<std::string>{"templates/Bullet"}));
  // Authored as text, so this also covers the conversion from "Random" to the enum value.
  EXPECT_EQ(manager->playerSpawnMethod, engine::PlayerSpawnMethod::Random);
  EXPECT_FALSE(manager->autoCreatePlayer);
  EXPECT_EQ(manager->publicAddressService, "https://ip.example/");
  EXPECT_EQ(manager->dedicatedServerMinClients, 3);
  // Not authored either, so this is the mode a manager has before any session.
  EXPECT_EQ(manager->loadSceneMode, engine::LoadSceneMode::Additive);
  // Without a room manager a start point waits for its event.
  auto* start = runtime.FindObjectOfType<Networking::TamoNetworkStartPosition>();
  ASSERT_NE(start, nullptr);
  // The file gives the start point no scene name, so it must take the name of the scene it was
  // loaded into.
  EXPECT_EQ(start->sceneName(), "Offline");
  EXPECT_FALSE(start->registered());
  runtime.Log().SetWriter({});
  fs::remove_all(root);
}

}  // namespace
}  // namespace tamo
