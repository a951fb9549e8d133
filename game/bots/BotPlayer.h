#pragma once

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

class PlayerController;
class StickControllerBase;

// Plays the device's own player as a person would, through the paths a person uses: it
// holds the touch stick down towards the nearest living enemy (or, with none left, the
// room's exit) so that the character runs and fires by itself, steps aside from enemy
// bullets, picks one of the offered skills at a level-up as the skill window does, and
// takes its revive. The device reports ready through its room-transition screen as any
// other does. Needs no interface: it reads the skill offer the server sent this device,
// and hears of the revive popup through the interface port.
class BotPlayer : public engine::Behaviour {
 public:
  // A bot on its own object (kept across scene loads) with the stick it steers.
  static BotPlayer* Attach(engine::Runtime& runtime);

  // How long a bot takes to answer a skill choice or a revive offer, in seconds.
  float answerDelay = 0.5f;
  // Within this share of its weapon's aim range a bot stops closing in and circles.
  float closeInShare = 0.6f;

  void Start() override;
  void Update() override;
  // A bot switched off lets go of the stick.
  void OnDisable() override;

  // Skill choices and revives this bot has answered.
  int SkillsPicked() const { return _skillsPicked; }
  int RevivesTaken() const { return _revivesTaken; }

 private:
  void Answer(PlayerController& player);
  void Steer(PlayerController& player, StickControllerBase& stick);
  // Where to go now: the nearest living enemy's position, else the room's exit; false when
  // there is neither. `enemy` says which it is.
  bool Goal(engine::Vector3 from, engine::Vector3& goal, bool& enemy) const;
  static void Release(StickControllerBase& stick);
  static void Press(StickControllerBase& stick, engine::Vector3 direction);

  engine::Ref<StickControllerBase> _stick;
  float _skillChoiceOpenFor = 0;  // seconds the current skill offer has waited
  float _reviveOfferedFor = -1;   // seconds since the revive popup opened; -1 when shut
  float _circleSide = 1;
  float _circleFor = 0;
  int _skillsPicked = 0;
  int _revivesTaken = 0;
};

}  // namespace tamo
