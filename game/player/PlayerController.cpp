#include "game/player/PlayerController.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/content/ComponentTypes.h"
#include "engine/core/DeviceInstance.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/net/NetworkAnimator.h"
#include "engine/net/NetworkSession.h"
#include "game/audio/SoundPort.h"
#include "game/core/Debug.h"
#include "game/core/GameEvent.h"
#include "game/gui/GuiPort.h"
#include "game/match/MatchManager.h"
#include "game/player/SkillManager.h"
#include "game/player/WeaponRecords.h"
#include "game/settings/ProfileManager.h"
#include "game/settings/SettingsManager.h"

namespace tamo {

using engine::Runtime;
using State = PlayerController::State;

namespace {

// The object of the player this device has authority over: what would be the class's
// static playerTransform, per device.
struct PlayerObject {
  engine::Ref<engine::SceneObject> object;
};

constexpr std::array<const char*, 8> StateNames{"IDLE",    "WALKING", "RUNNING", "ATTACKING",
                                                "STUNNED", "DEAD",    "AIMING",  "WIN"};

const char* StateName(State value) {
  auto index = static_cast<std::size_t>(value);
  return index < StateNames.size() ? StateNames[index] : "";
}

}  // namespace

PlayerController* PlayerController::Instance() { return engine::DeviceInstance<PlayerController>::Get(); }

PlayerController* PlayerController::Instance(Runtime& runtime) {
  return engine::DeviceInstance<PlayerController>::Get(runtime);
}

engine::Transform* PlayerController::playerTransform() {
  Runtime* runtime = Runtime::CurrentOrNull();
  return runtime ? playerTransform(*runtime) : nullptr;
}

engine::Transform* PlayerController::playerTransform(Runtime& runtime) {
  auto* state = runtime.GetServices().Find<PlayerObject>();
  engine::SceneObject* object = state ? state->object.Get() : nullptr;
  return object ? &object->GetTransform() : nullptr;
}

// --- lifecycle --------------------------------------------------------------------------

void PlayerController::Awake() {
  if (!navMeshAgent) navMeshAgent = Owner().GetComponent<engine::NavMeshAgent>();
  if (!_animator) _animator = Owner().GetComponentInChildren<engine::Animator>(true);
  if (!_networkAnimator) _networkAnimator = Owner().GetComponent<engine::NetworkAnimator>();
  if (!HPBar) HPBar = Owner().GetComponentInChildren<UGUI::HPBar>(true);
  if (!equippedWeapon && !equippedWeaponId.empty())
    equippedWeapon = WeaponRecords::Find(runtime(), equippedWeaponId);
  if (allWeapons.empty()) {
    for (const std::string& id : allWeaponIds)
      if (auto weapon = WeaponRecords::Find(runtime(), id)) allWeapons.push_back(std::move(weapon));
  }
}

void PlayerController::Start() {
  // Remote copies are placed by replication, not by their own agent.
  if (!IsLocalPlayer())
    if (engine::NavMeshAgent* agent = navMeshAgent.Get()) agent->SetEnabled(false);
}

void PlayerController::OnStartServer() { _Health = _MaxHp; }

void PlayerController::OnStartLocalPlayer() {
  Runtime& rt = runtime();
  if (engine::SceneObject* muzzle = bulletOffsetTransform.Get())
    bulletOffset = muzzle->GetTransform().Position();
  if (equippedWeapon && equippedWeapon->IsBurst) _curTimeBetweenBursts = equippedWeapon->TimeBetweenBursts;
  if (SkillManager* skills = SkillManager::Instance(rt)) skills->Reset();
  if (!Instance(rt)) engine::DeviceInstance<PlayerController>::Set(rt, this);
  if (SettingsManager* settings = SettingsManager::Instance(rt); settings && settings->IsLoaded) {
    _MaxHp = settings->Player_MaxHP;
    speed = settings->Player_MoveSpeed;
  }
  GuiPort::Of(rt).CameraFollow(GetTransform());
  if (UGUI::HPBar* bar = HPBar.Get()) {
    bar->ShowText = ShowTextOnHPBar;
    bar->ForegroundColor = BarColor;
    bar->BackgroundColor = BarBgColor;
  }
  if (engine::NavMeshAgent* agent = navMeshAgent.Get()) {
    agent->SetUpdatePosition(true);
    agent->SetUpdateRotation(false);  // the character turns itself
  }
  OnHealthChanged(_MaxHp);
  if (HasAuthority()) {
    rt.GetServices().Get<PlayerObject>().object = &Owner();
    GameEvent::TriggerEvent("MyPlayerSpawned", engine::Ref<PlayerController>(this));
  }
  std::string id = ProfileManager::PlayerId(rt);
  CmdProveIdentity(ProfileManager::Secret(rt));
  CmdSetPlayerId(id);
  playerID = id;
  CmdUpdateKills(playerID.Get(), 0);
}

// --- state and animation ----------------------------------------------------------------

void PlayerController::OnStateChanged(State value) {
  // A client may get its player's state back as a whole (the server sends every object
  // again after a room change) without this hook: the stored state says the win is over.
  if (PlayerState.Get() != State::WIN) _winSequenceShown = false;
  if (value != PlayerState.Get()) {
    PlayerState = value;
    triggerAnimation(StateName(value));
    if (value == State::WIN) triggerAnimation("CANCEL_OVERRIDE");
  }
  // The win sequence covers this device's view with the room-transition screen, once per
  // win (on the host this runs again as the state's own hook).
  if (value != State::WIN) {
    _winSequenceShown = false;
  } else if (IsLocalPlayer() && !_winSequenceShown) {
    _winSequenceShown = true;
    GuiPort::Of(runtime()).ShowRoomLoadingScreen(runtime());
  }
  if (equippedWeapon && equippedWeapon->IsBurst && value != State::ATTACKING && value != State::AIMING) {
    _shotsFiredDuringBurst = 0;
    _curTimeBetweenBursts = equippedWeapon->TimeBetweenBursts;
  }
}

void PlayerController::triggerAnimation(const std::string& name) {
  if (name.empty() || name == _previousTrigger) return;
  engine::NetworkAnimator* networked = _networkAnimator.Get();
  engine::Animator* plain = _animator.Get();
  if (networked && networked->GetAnimator() && networked->GetAnimator()->Controller()) {
    // The server fires networked triggers for every copy; a client's own hook would only
    // be refused, and the server's trigger reaches it anyway.
    if (IsServer() || !Session() || !Session()->IsClientActive()) {
      int hash = engine::Animator::StringToHash(name);
      for (const auto& parameter : networked->GetAnimator()->Parameters())
        if (parameter.type == engine::AnimatorParameterType::Trigger && parameter.hash == hash)
          networked->SetTrigger(hash);
    }
  } else if (plain) {
    plain->SetTrigger(name);
  }
  if (!_previousTrigger.empty() && plain) plain->ResetTrigger(_previousTrigger);
  _previousTrigger = name;
}

// --- health -----------------------------------------------------------------------------

void PlayerController::OnHealthChanged(float value) { ApplyHealthChange(_Health.Get(), value); }

void PlayerController::OnHealthSynced(float oldValue, float value, engine::SyncOrigin origin) {
  if (origin == engine::SyncOrigin::Network) ApplyHealthChange(oldValue, value);
}

void PlayerController::ApplyHealthChange(float oldHealth, float value) {
  if (oldHealth <= 0) return;  // a dead player ignores further changes until respawned
  if (value < oldHealth) triggerAnimation("HIT");
  _Health = std::max(0.f, value);
  if (value <= 0 && Die()) return;
  Runtime& rt = runtime();
  if (IsLocalPlayer()) {
    GuiPort::Of(rt).HPChanged(_MaxHp, _Health.Get());
  }
  MatchManager* match = MatchManager::Instance(rt);
  if (IsClient() && !MatchManager::ceaseFire(rt) && !MatchManager::isPausing(rt) && match &&
      match->matchStarted.Get()) {
    // Only the local player refreshes `position`; other copies stand where replication put
    // them, and their hit sounds come from there rather than from the world origin.
    const engine::Vector3 at = IsLocalPlayer() ? position : GetTransform().Position();
    SoundPort::Of(rt).PlaySfxSound(Audio::SoundsetCategory::PLAYER_VOICES, "player_damage", at, -1);
  }
  if (UGUI::HPBar* bar = HPBar.Get()) bar->UpdateVisuals(_Health.Get(), _MaxHp);
}

bool PlayerController::Die() {
  Runtime& rt = runtime();
  if (MaySendCommands()) CmdSetState(State::DEAD);
  SoundPort::Of(rt).PlaySfxSoundAtListener(Audio::SoundsetCategory::PLAYER_VOICES, "player_death", -1);
  if (HasSecondWind && HasAuthority()) {
    HasSecondWind = false;
    Respawn(false);
    CmdRemoveSkill("Second Wind");
    return true;
  }
  if (!HasAuthority()) {
    if (IsServer())
      if (SkillManager* skills = SkillManager::Instance(rt)) _secondWindExpected = skills->HasSecondWind();
    GameEvent::TriggerEvent("PlayerDied", NetId());
  } else {
    MatchManager* match = MatchManager::Instance(rt);
    if (!match || match->matchResult.Get() != MatchManager::MatchResult::DEFEAT) {
      engine::RoutineOptions options;
      options.boundTo = &Owner();
      _reviveCheckHandle = rt.Routines().Start(ReviveCheckRoutine(), options);
    }
  }
  return false;
}

engine::Routine PlayerController::ReviveCheckRoutine() {
  co_await engine::Seconds(3);
  CmdCheckRevive();
}

bool PlayerController::ComebackUnderway() const {
  return _reviveOffered || _respawnHandle.IsRunning() || (_secondWindExpected && isDead());
}

void PlayerController::OnStopServer() {
  // The server lets go of this player (it left, or its object is destroyed): it is out of
  // the fight at once, nobody waits for it and it holds off no defeat. Its record stays,
  // so a rejoin under the same identity finds it.
  MatchManager* match = MatchManager::Instance(runtime());
  if (match && match->IsServer() && !match->IsDestroying()) match->RemovePlayerController(this);
}

bool PlayerController::MaySendCommands() const {
  if (IsServer()) return true;
  engine::NetworkSession* session = Session();
  return session && session->IsClientActive() && HasAuthority();
}

// --- skills -------------------------------------------------------------------------------

void PlayerController::CheckSkills() {
  SkillManager* manager = SkillManager::Instance(runtime());
  if (!manager) return;
  // The new maximum heals by the difference before the healing multiplier is refreshed:
  // the heal is scaled by the multiplier the player had until now.
  ReadSkills(*manager, [this](float newMax) {
    const float oldMax = _MaxHp;
    if (newMax == oldMax) return;
    _MaxHp = newMax;
    // The server's copy alone heals: the owner's copy refreshes after the server's (through
    // RpcCheckSkills) and would otherwise heal the same difference a second time.
    if (IsServer()) CmdHeal(newMax - oldMax);
  });
}

// --- content ------------------------------------------------------------------------------

void RegisterPlayerComponents(engine::ComponentTypes& types) {
  using P = PlayerController;
  types.Register<P>("PlayerController")
      .Field("_MaxHp", &P::_MaxHp)
      .Field("HPBar", &P::HPBar)
      .Field("ShowTextOnHPBar", &P::ShowTextOnHPBar)
      .Field("BarColor", &P::BarColor)
      .Field("BarBgColor", &P::BarBgColor)
      .Field("speed", &P::speed)
      .Field("CollisionImmunityDuration", &P::CollisionImmunityDuration)
      .Field("_animator", &P::_animator)
      .Field("_networkAnimator", &P::_networkAnimator)
      .Field("navMeshAgent", &P::navMeshAgent)
      .Field("equippedWeapon", &P::equippedWeaponId)
      .Field("allWeapons", &P::allWeaponIds)
      .Field("_delayBetweenShots", &P::_delayBetweenShots)
      .Field("bulletOffsetTransform", &P::bulletOffsetTransform)
      .Field("bulletOffset", &P::bulletOffset)
      .Field("bulletTemplate", &P::bulletTemplate)
      .Field("MuzzleFlash", &P::MuzzleFlash)
      .Field("timeToTargetAgain", &P::timeToTargetAgain)
      .Field("timeToTargetAgainMax", &P::timeToTargetAgainMax)
      .Field("perfectAim", &P::perfectAim);
}

}  // namespace tamo
