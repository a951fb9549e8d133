#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class ComponentTypes;
class Image;
class Runtime;
class SceneObject;
class Slider;
class Text;
}  // namespace tamo::engine

namespace tamo::UGUI {

// The in-game HUD of a device: the local player's kills, experience and level, health,
// the swarm counter and the marker that the way on is open. Game code reaches it through
// the GuiPort's hud part, which it fills when it becomes the device's HUD; it also routes
// the enemies' health bars (EnemyVisuals), which only a device with a HUD shows.
//
// The match moves the marker on the server. A client's HUD follows the same replicated
// state: the marker goes when a room starts, and comes when the room index moves on after
// a cleared room.
//
// One per device: a second one removes itself (its object stays). Every element is
// optional; a missing one is left alone.
class HUDManager : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> killCountTxt;
  engine::Ref<engine::Image> HPBar;
  engine::Ref<engine::Image> GoToNextScene;
  engine::Ref<engine::Text> ipText;
  engine::Ref<engine::SceneObject> swarmIndicatorContainer;
  engine::Ref<engine::Slider> XPBar;
  engine::Ref<engine::Text> levelTxt;
  // Hidden while a finger is on a touch stick.
  std::vector<engine::Ref<engine::SceneObject>> ObjectsToShowOrHide;

  static HUDManager* Instance(engine::Runtime& runtime);

  void KillCountChanged(int newCount);
  void UpdateXP(float prevXp, float curXp, float reqXp, int curLevel);
  void SetMaxLevel();
  void HPChanged(float maxHp, float health);
  void HideContent();
  void ShowContent();
  void ShowGoToNextScreen(bool show);
  // The device's public address, shown as it stands (never read as markup).
  void SetAddress(const std::string& text);

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnMatchStart();
  void ShowSwarm(bool show);
  void BindPorts();
  bool InStartRoom() const;

  int _seenRoomIndex = -1;  // the room index the HUD last saw; -1 before the first look
};

// Names the HUD's components for content: the HUD, the swarm counter, the health bar, the
// room label, the target reticle, the countdown popup and the enemy target indicator.
void RegisterHudComponents(engine::ComponentTypes& types);

}  // namespace tamo::UGUI
