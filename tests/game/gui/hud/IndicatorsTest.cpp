// The in-world indicators from their shipped templates: the room number, the target
// reticle, and the enemy target indicator.
#include <gtest/gtest.h>

#include <any>
#include <cstdint>

#include "engine/net/NetworkIdentity.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameEvent.h"
#include "game/gui/hud/AttackTargetReticle.h"
#include "game/gui/hud/EnemyTargetIndicator.h"
#include "game/gui/hud/RoomNumberLabel.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"
#include "game/player/CameraFollower.h"
#include "tests/game/gui/hud/HudTestSupport.h"

namespace tamo::hudtest {
namespace {

using engine::SceneObject;
using engine::Vector3;

// Each test builds one piece on a bare device, steps frames so that its component can load or
// start, and then changes the state or raises the events the piece reacts to. State is changed
// mostly inside Do, which makes the device's runtime the current one, and a few frames usually
// follow before the result is read. The reticle tests share ReticleDevice, which sets up a player
// carrying the reticle component and an enemy to aim at.
TEST(RoomNumberLabel, WaitsForTheRoomsThenNamesTheFightingRoomOrHidesInTheStartRoom) {
  struct Case {
    int index;
    bool shown;
    std::string text;
  };
  // The number shown is the room index less one, so index 4 reads "Room 3". Index 1 is the start
  // room, where the label hides and its text stays empty.
  for (const Case& c : {Case{1, false, ""}, Case{4, true, "Room 3"}, Case{2, true, "Room 1"}}) {
    HudPieces device;
    SceneObject* label = device.Make("ui/hud/RoomNumber");
    ASSERT_NE(label, nullptr) << device.runtime.Content().LastError();
    // These frames run before any manager exists. The label has to stay active through them with
    // blank text, or it could not pick up the rooms later.
    device.Step(3);
    engine::Text* text = label->GetComponent<UGUI::RoomNumberLabel>()->_textMeshPro.Get();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(label->ActiveSelf()) << "no rooms yet";
    EXPECT_EQ(text->text, "");
    device.Do([&] {
      SceneObject* managers = device.Object("Managers");
      managers->AddComponent<MatchManager>();
      RoomManager* rooms = managers->AddComponent<RoomManager>();
      // Five entries keep the highest index tried, 4, inside the list.
      for (int i = 0; i < 5; ++i) rooms->_SyncRoomList.Add("Room");
      rooms->currentRoomIndex = c.index;
    });
    device.Step(2);
    EXPECT_EQ(label->ActiveSelf(), c.shown) << c.index;
    EXPECT_EQ(text->text, c.text) << c.index;
  }
}

struct ReticleDevice : HudPieces {
  explicit ReticleDevice(const std::string& asset = "templates/Reticle", bool remote = false) {
    // The asset address is set in the same call that adds the component, before any frame runs, so
    // the load starts with the right address.
    Do([&] {
      player = Object("Player");
      if (remote) player->AddComponent<engine::NetworkIdentity>();  // another device's player
      reticle = player->AddComponent<AttackTargetReticle>();
      reticle->_assetContainer.SetAssetAddress(asset);
      enemy = Object("Enemy");
      enemy->GetTransform().SetPosition({3, 0, 4});
    });
    Step(5);  // the template loads, then the reticle is made
  }
  // The event's receiver unpacks the argument by its exact type, so callers pass an
  // engine::Ref<SceneObject> for a target and a std::uint32_t for a death.
  void Raise(const char* event, std::any args) {
    Do([&] { GameEvent::TriggerEvent(event, std::move(args)); });
    Step(2);
  }
  // False both for a hidden reticle and for one that was never made, so tests check Reticle() for
  // null separately.
  bool Shown() const { return reticle->Reticle() && reticle->Reticle()->ActiveSelf(); }

  SceneObject* player = nullptr;
  SceneObject* enemy = nullptr;
  AttackTargetReticle* reticle = nullptr;
};

TEST(AttackTargetReticle, MarksTheLocalPlayersTargetUntilItDiesOrThePlayerHasNone) {
  ReticleDevice device;
  ASSERT_NE(device.reticle->Reticle(), nullptr) << device.log.Entries().size();
  EXPECT_FALSE(device.Shown());
  // The reticle stands at the scene's root, so its position is a world position and it does not
  // inherit the player's movement.
  EXPECT_EQ(device.reticle->Reticle()->Parent(), nullptr);

  device.Raise("PlayerTargetChanged", engine::Ref<SceneObject>(device.enemy));
  ASSERT_TRUE(device.Shown());
  EXPECT_EQ(device.reticle->TargetNetId(), 0u) << "a target without a network identity";
  // No new event is raised for this move: the reticle has to follow its target by itself.
  device.Do([&] { device.enemy->GetTransform().SetPosition({-2, 0, 6}); });
  device.Step(2);
  EXPECT_EQ(device.reticle->Reticle()->GetTransform().Position(), (Vector3{-2, 0, 6}));

  // Another enemy's death, and arguments of the wrong kind, change nothing.
  device.Raise("OnDeath", std::any(std::uint32_t{7}));
  // The text "0" looks like the target's id but has the wrong type, so it must not count as its
  // death.
  device.Raise("OnDeath", std::any(std::string("0")));
  device.Raise("PlayerTargetChanged", std::any(std::string("Enemy")));
  EXPECT_TRUE(device.Shown());
  // The enemy has no network identity, so its id is 0 and this death matches it, where 7 did not.
  device.Raise("OnDeath", std::any(std::uint32_t{0}));
  EXPECT_FALSE(device.Shown());

  device.Raise("PlayerTargetChanged", engine::Ref<SceneObject>(device.enemy));
  ASSERT_TRUE(device.Shown());
  device.Raise("PlayerTargetChanged", engine::Ref<SceneObject>(device.player));
  EXPECT_FALSE(device.Shown()) << "the player's own transform: no target";

  // The Ref turns false once the object is destroyed, where a plain pointer would dangle. The
  // reticle is no child of the player, so its removal has to come from the component.
  engine::Ref<SceneObject> made(device.reticle->Reticle());
  device.player->SetActive(false);
  device.Step();
  EXPECT_FALSE(made) << "the reticle goes with its player";
}

TEST(AttackTargetReticle, AnotherDevicesPlayerLeavesItsReticleHidden) {
  ReticleDevice device("templates/Reticle", /*remote=*/true);
  ASSERT_NE(device.reticle->Reticle(), nullptr);
  // The reticle was made for this player too; only the showing is held back, although the event is
  // the same one that shows the local player's.
  device.Raise("PlayerTargetChanged", engine::Ref<SceneObject>(device.enemy));
  EXPECT_FALSE(device.Shown());
}

TEST(AttackTargetReticle, AMissingOrWrongAssetIsLoggedAndLeavesThePlayerWithoutAReticle) {
  // The first address names nothing, the second something that is not a usable template; both must
  // end in one log entry and a null reticle.
  for (const char* asset : {"templates/NoSuchReticle", "records/camera"}) {
    ReticleDevice device(asset);
    EXPECT_EQ(device.reticle->Reticle(), nullptr) << asset;
    EXPECT_EQ(device.log.Count("AttackTargetReticle: the asset '" + std::string(asset) + "'"), 1u) << asset;
    device.Raise("PlayerTargetChanged", engine::Ref<SceneObject>(device.enemy));
    EXPECT_EQ(device.reticle->Reticle(), nullptr);
  }
}

TEST(EnemyTargetIndicator, StartsHiddenAndTakesItsColourWhenFirstShown) {
  HudPieces device;
  SceneObject* owner = device.Object("Enemy");
  SceneObject* indicator = device.Make("ui/hud/TargetIndicator", owner);
  ASSERT_NE(indicator, nullptr) << device.runtime.Content().LastError();
  auto* marker = indicator->GetComponent<UGUI::EnemyTargetIndicator>();
  EXPECT_FALSE(indicator->ActiveSelf());
  EXPECT_FALSE(marker->IsInitialized());

  // The indicator initializes only once it is active, so its colour can be read only after this
  // and a frame.
  indicator->SetActive(true);
  device.Step();
  ASSERT_TRUE(marker->IsInitialized());
  const engine::Color authored{1, 0, 0, 100.f / 255.f};
  EXPECT_EQ(marker->DefaultColor(), authored);
  EXPECT_EQ(indicator->GetComponentInChildren<engine::Image>()->color, authored);
  EXPECT_EQ(marker->Enemy(), nullptr) << "no enemy among its parents";

  // Pulsing swings the alpha between nothing and the colour's own.
  device.Do([&] { marker->Initialize(nullptr, engine::Color::Blue(), true, 0.5f, false, 0, 1, 5); });
  EXPECT_EQ(marker->DefaultColor(), engine::Color::Blue());
  // Each starts at the opposite end of the range, so the first sample replaces both.
  float lowest = 1, highest = 0;
  for (int frame = 0; frame < 40; ++frame) {
    device.Step();
    const float alpha = indicator->GetComponentInChildren<engine::Image>()->color.a;
    lowest = std::min(lowest, alpha);
    highest = std::max(highest, alpha);
  }
  // Alpha is sampled once a frame and can miss the exact ends of the swing, so the bounds leave
  // room: below 0.1 at the bottom, above 0.3 against a peak of about 0.39.
  EXPECT_LT(lowest, 0.1f);
  EXPECT_GT(highest, 0.3f);
  // The ceiling is still the template's alpha, 100/255, even though the default colour is now
  // blue.
  EXPECT_LE(highest, authored.a + 1e-6f);

  // The parent is switched off, yet the check reads the indicator's own flag: it must have hidden
  // itself, with no frame in between.
  owner->SetActive(false);
  EXPECT_FALSE(indicator->ActiveSelf()) << "hidden again whenever it is disabled";
}

}  // namespace
}  // namespace tamo::hudtest
