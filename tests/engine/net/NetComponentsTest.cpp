// Networked components authored in content: the server makes the template with its asset id,
// and a client makes the same object for the spawn from the asset id alone.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/ContentLoader.h"
#include "engine/net/NetComponents.h"
#include "engine/net/NetworkAnimator.h"
#include "tests/engine/net/NetTestSupport.h"

namespace tamo::engine::nettest {
namespace {

// Must equal the assetId inside the template text below; the test compares the two through the
// spawned identity.
constexpr const char* kCrateAsset = "c0ffee00c0ffee00c0ffee00c0ffee00";

// The test checks these settings one by one on the host's object, so a value changed here has to
// be changed there too.
constexpr const char* kCrate = R"({
  "assetId": "c0ffee00c0ffee00c0ffee00c0ffee00",
  "root": {
    "id": "root",
    "name": "Crate",
    "components": [
      {"type": "NetworkIdentity"},
      {"type": "NetworkTransform", "clientAuthority": true, "sendInterval": 0.2, "interpolationDelay": 0.25,
       "settleSeconds": 2, "nearDistance": 12, "farSendInterval": 0.6},
      {"type": "NetworkAnimator", "clientAuthority": true, "syncInterval": 0.5}
    ]
  }
})";

TEST(NetworkContent, AuthoredNetworkedTemplateSpawnsOnClientsFromItsAssetId) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // files.
  auto root = std::filesystem::temp_directory_path() / ("tamo-netcontent-" + std::to_string(getpid()));
  // Clears what an earlier run with the same process id may have left, since a failed ASSERT
  // returns before the cleanup at the end.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "templates");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // runtime looks for the file.
  std::ofstream(root / "templates" / "Crate.json") << kCrate;

  Session s(1, root);
  // Both devices need the component types: the host to make the template, the client to build its
  // own copy of it.
  for (Device* device : {s.host.get(), s.clients[0].get()})
    RegisterNetComponents(device->runtime.Content().Types());
  s.Join();
  SceneObject* crate = nullptr;
  {
    Runtime::Scope scope(s.host->runtime);
    crate = s.host->Server().InstantiateTemplate("templates/Crate", Vector3{4, 0, 1});
  }
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->GetComponent<NetworkIdentity>()->AssetId(), kCrateAsset);
  auto* mover = crate->GetComponent<NetworkTransform>();
  ASSERT_NE(mover, nullptr);
  EXPECT_TRUE(mover->clientAuthority);
  EXPECT_FLOAT_EQ(mover->sendInterval, 0.2f);
  EXPECT_FLOAT_EQ(mover->interpolationDelay, 0.25f);
  EXPECT_FLOAT_EQ(mover->settleSeconds, 2.f);
  EXPECT_FLOAT_EQ(mover->nearDistance, 12.f);
  EXPECT_FLOAT_EQ(mover->farSendInterval, 0.6f);
  auto* animator = crate->GetComponent<NetworkAnimator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_TRUE(animator->clientAuthority);
  EXPECT_FLOAT_EQ(animator->syncInterval, 0.5f);

  ASSERT_TRUE(s.host->Server().Spawn(crate));
  s.Step(12);
  // Device registers a spawn handler for the player's asset id only, so a copy found here was made
  // from the template. It is looked up by the net id the host's spawn assigned.
  NetworkIdentity* copy = s.clients[0]->Client().FindSpawned(crate->GetComponent<NetworkIdentity>()->NetId());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Owner().Name(), "Crate");
  EXPECT_NEAR(copy->Owner().GetTransform().Position().x, 4.f, 1e-4);
  EXPECT_NE(copy->Owner().GetComponent<NetworkAnimator>(), nullptr);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tamo::engine::nettest
