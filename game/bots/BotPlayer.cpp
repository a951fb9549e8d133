#include "game/bots/BotPlayer.h"

#include <limits>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "game/bots/BotSteering.h"
#include "game/core/CollisionLayers.h"
#include "game/enemies/EnemyBase.h"
#include "game/gui/GuiPort.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"
#include "game/player/PlayerController.h"
#include "game/player/SkillManager.h"
#include "game/player/StickControllerBase.h"
#include "game/projectiles/Bullet.h"

namespace tamo {

using engine::Vector3;

namespace {

constexpr const char* RevivePopup = "RevivePopup";
constexpr const char* ExitTag = "MatchEndTrigger";
// A bot circling an enemy turns the other way this often, in seconds.
constexpr float CircleTurn = 2;

}  // namespace

BotPlayer* BotPlayer::Attach(engine::Runtime& runtime) {
  engine::Runtime::Scope scope(runtime);
  engine::SceneObject* object = runtime.CreateObject("Bot");
  runtime.DontDestroyOnLoad(object);
  object->AddComponent<StickControllerBase>();
  return object->AddComponent<BotPlayer>();
}

void BotPlayer::Start() {
  _stick = Owner().GetComponent<StickControllerBase>();
  // The revive offer reaches a device only as its popup: the bot listens in on the
  // interface port, passing every call on to the interface there may be.
  GuiPort::Gui& gui = GuiPort::Of(runtime()).gui;
  if (!gui.owner.IsAlive()) {
    gui = GuiPort::Gui{};
    gui.owner = &Owner();
  }
  engine::Ref<BotPlayer> self(this);
  gui.openPopup = [self, next = std::move(gui.openPopup)](const std::string& header) {
    if (BotPlayer* bot = self.Get(); bot && header == RevivePopup) bot->_reviveOfferedFor = 0;
    if (next) next(header);
  };
}

void BotPlayer::Update() {
  PlayerController* player = PlayerController::Instance(runtime());
  StickControllerBase* stick = _stick.Get();
  if (!stick) return;
  if (!player || !player->IsLocalPlayer()) return Release(*stick);
  Answer(*player);
  if (player->isDead() || MatchManager::ceaseFire(runtime())) return Release(*stick);
  Steer(*player, *stick);
}

void BotPlayer::OnDisable() {
  if (StickControllerBase* stick = _stick.Get()) Release(*stick);
}

void BotPlayer::Answer(PlayerController& player) {
  const float dt = runtime().Clock().UnscaledDeltaTime();
  // The skill window shows the offer the server sent this device until it is answered.
  SkillManager* skills = SkillManager::Instance(runtime());
  const bool offered = skills && !skills->OfferedSkills.empty();
  _skillChoiceOpenFor = offered ? _skillChoiceOpenFor + dt : 0;
  if (offered && _skillChoiceOpenFor >= answerDelay) {
    // The seeded rule: one of the offers, drawn from the device's random source.
    const int last = static_cast<int>(skills->OfferedSkills.size()) - 1;
    const std::string name = skills->OfferedSkills[runtime().Rng().Range(0, last)]->Name;
    skills->OfferedSkills.clear();  // the window takes the offer with it
    player.CmdAddSkill(name);
    player.CmdCheckPlayerLevelUpConditions();
    _skillChoiceOpenFor = 0;
    ++_skillsPicked;
  }
  if (_reviveOfferedFor >= 0 && (_reviveOfferedFor += dt) >= answerDelay) {
    _reviveOfferedFor = -1;
    player.Resurrect();  // the popup's "yes"
    ++_revivesTaken;
  }
}

void BotPlayer::Steer(PlayerController& player, StickControllerBase& stick) {
  const Vector3 here = player.GetTransform().Position();
  Vector3 goal;
  bool enemy = false;
  Vector3 way;
  if (Goal(here, goal, enemy)) {
    const float range = player.equippedWeapon ? static_cast<float>(player.equippedWeapon->AimRange) : 5.f;
    if (!enemy || Vector3::Distance(here, Vector3{goal.x, here.y, goal.z}) > range * closeInShare) {
      way = bots::WayTowards(runtime(), here, goal);
    } else {
      // Close enough to hit: circle the enemy, now one way, now the other.
      if ((_circleFor += runtime().Clock().DeltaTime()) >= CircleTurn) {
        _circleFor = 0;
        _circleSide = -_circleSide;
      }
      const Vector3 to = bots::Flat(goal - here);
      way = Vector3{-to.z, 0, to.x} * _circleSide;
    }
  }
  std::vector<bots::IncomingBullet> bullets;
  for (Bullet* bullet : runtime().FindObjectsOfType<Bullet>())
    if (bullet->Owner().Layer() == CollisionLayers::EnemyBullet)
      bullets.push_back({bullet->GetTransform().Position(), bullet->Velocity()});
  const Vector3 dodge = bots::DodgeDirection(here, bullets);
  const Vector3 direction = bots::Flat(way + dodge * 2);
  if (direction.SqrMagnitude() == 0) return Release(stick);
  Press(stick, direction);
}

bool BotPlayer::Goal(Vector3 from, Vector3& goal, bool& enemy) const {
  float best = std::numeric_limits<float>::max();
  for (EnemyBase* candidate : runtime().FindObjectsOfType<EnemyBase>()) {
    if (candidate->EnemyState.Get() == State::DEAD) continue;
    const Vector3 at = candidate->GetTransform().Position();
    if (const float distance = Vector3::Distance(at, from); distance < best) {
      best = distance;
      goal = at;
    }
  }
  if ((enemy = best < std::numeric_limits<float>::max())) return true;
  // No enemy left: the current room's exit, where the room ends.
  RoomManager* rooms = RoomManager::Instance(runtime());
  const std::string room = rooms ? rooms->currentRoom() : std::string();
  for (engine::SceneObject* exit : runtime().FindObjectsWithTag(ExitTag)) {
    const engine::Scene* scene = runtime().Scenes().GetScene(exit->Scene());
    if (!scene || (!room.empty() && scene->name != room)) continue;
    const Vector3 at = exit->GetTransform().Position();
    if (const float distance = Vector3::Distance(at, from); distance < best) {
      best = distance;
      goal = at;
    }
  }
  return best < std::numeric_limits<float>::max();
}

void BotPlayer::Release(StickControllerBase& stick) {
  // As a finger lifted off the stick: at rest, not down.
  stick.IsDown = false;
  stick._inputVector = Vector3{0, 7, 0};
}

void BotPlayer::Press(StickControllerBase& stick, Vector3 direction) {
  stick.IsDown = true;
  stick.distanceMultiplier = 1;
  stick._inputVector = Vector3{direction.x, 0, direction.z};
}

}  // namespace tamo
