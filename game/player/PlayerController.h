#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkLimits.h"
#include "engine/net/NetworkMethods.h"
#include "engine/net/SyncVar.h"
#include "engine/platform/Sha256.h"
#include "engine/routines/RoutineHandle.h"
#include "game/gui/hud/HPBar.h"
#include "game/player/ForcedMove.h"
#include "game/player/LeadPrediction.h"
#include "game/player/SkillCache.h"
#include "game/player/Weapon.h"

namespace tamo::engine {
class Animator;
class NetworkAnimator;
class SceneObject;
class ComponentTypes;
class NavMeshAgent;
class Runtime;
class Transform;
}  // namespace tamo::engine

namespace tamo {

class EnemyContact;
class SkillManager;
class StickControllerBase;

// The flash at the muzzle, played on every shot: the effects work puts a behaviour with
// this face on the flash object. Without one a shot plays no flash.
class MuzzleFlashEffect {
 public:
  virtual ~MuzzleFlashEffect() = default;
  virtual void Play() = 0;
};

// The player character: one network object per connected player. The local player's copy
// turns the stick into movement; the server's copy applies damage and healing and keeps
// the match's records; every copy mirrors state and health into animation, sound and the
// health bar. On the host, the server's copy and the host player's local copy are one.
class PlayerController : public engine::NetworkBehaviour, public SkillCache {
 public:
  enum class State : std::int32_t {
    IDLE = 0,
    WALKING = 1,
    RUNNING = 2,
    ATTACKING = 3,
    STUNNED = 4,
    DEAD = 5,
    AIMING = 6,
    WIN = 7,
  };

  // The device's own player: the first local player to start, never cleared.
  static PlayerController* Instance();
  static PlayerController* Instance(engine::Runtime& runtime);
  // The transform of the player this device has authority over, or null.
  static engine::Transform* playerTransform();
  static engine::Transform* playerTransform(engine::Runtime& runtime);

  // --- replicated state (dirty bits 1, 2, 4) ------------------------------------------
  engine::SyncVar<State> PlayerState{this, State::IDLE, engine::NetRange<State>{State::IDLE, State::WIN},
                                     &PlayerController::OnStateChanged};
  engine::SyncVar<float> _Health{this, 100.f, &PlayerController::OnHealthSynced};
  engine::SyncVar<std::string> playerID{this, std::string()};

  // --- authored and per-copy fields ---------------------------------------------------
  // Each copy computes its own maximum (settings at start-up, the skill refresh).
  float _MaxHp = 100;
  bool ShowTextOnHPBar = true;
  engine::Color BarColor = engine::Color::White();
  engine::Color BarBgColor = engine::Color::Black();
  // Refreshed every frame by the local player.
  engine::Vector3 position;
  float speed = 4;
  float CollisionImmunityDuration = 0.1f;
  engine::Ref<engine::Animator> _animator;
  std::string _previousTrigger;
  int level = 0;
  engine::Ref<engine::NavMeshAgent> navMeshAgent;
  engine::Vector3 _moveDirection;
  engine::Vector3 _moveForward;
  engine::Vector3 _moveSideways;
  float _CollisionImmunityCur = 0;

  // --- weapons and the shot cycle (the skill cache comes from SkillCache) ------------
  std::shared_ptr<Weapon> equippedWeapon;
  std::vector<std::shared_ptr<Weapon>> allWeapons;
  float _delayBetweenShots = 0.1f;
  // The muzzle point, or none; its world position is the shot's start.
  engine::Ref<engine::SceneObject> bulletOffsetTransform;
  engine::Vector3 bulletOffset{0, 1, 0};
  // The player's bullet; only its speed is read, as the shot speed of the lead prediction.
  engine::AssetRef bulletTemplate;
  // The flash object at the muzzle, or none: played on every shot (a MuzzleFlashEffect on
  // it), and where the shot sounds on a device without authority over the player.
  engine::Ref<engine::SceneObject> MuzzleFlash;
  // A moving player may switch target when this countdown (game time) has run out.
  float timeToTargetAgain = 0.3f;
  float timeToTargetAgainMax = 0.3f;
  // The last flattened direction to the aim point.
  engine::Vector3 tPos;
  float _curTimeBetweenBursts = 0;
  int _shotsFiredDuringBurst = 0;
  // Aim at the predicted lead point rather than where the target stands.
  bool perfectAim = true;
  // The last predicted lead point.
  engine::Vector3 targetPosition;
  // The bar shown with the character, or none.
  engine::Ref<UGUI::HPBar> HPBar;
  // Authored weapon record ids, resolved into the two fields above when the object wakes.
  std::string equippedWeaponId;
  std::vector<std::string> allWeaponIds;
  engine::Ref<engine::NetworkAnimator> _networkAnimator;

  // --- server commands -------------------------------------------------------------
  engine::Command<State> CmdSetState{this, "CmdSetState", &PlayerController::CmdSetStateServer};
  engine::Command<float> CmdHeal{this, "CmdHeal", &PlayerController::CmdHealServer};
  // Commands a person gives by hand declare that rate: faster, they come from a program.
  engine::Command<std::string> CmdSetPlayerId{this, "CmdSetPlayerId", &PlayerController::CmdSetPlayerIdServer,
                                              engine::kHumanRate};
  engine::Command<std::string, int> CmdUpdateKills{this, "CmdUpdateKills",
                                                   &PlayerController::CmdUpdateKillsServer};
  engine::Command<> CmdResetReadyState{this, "CmdResetReadyState",
                                       &PlayerController::CmdResetReadyStateServer};
  engine::Command<> CmdCheckRevive{this, "CmdCheckRevive", &PlayerController::CmdCheckReviveServer};
  engine::Command<bool> CmdPause{this, "CmdPause", &PlayerController::CmdPauseServer, engine::kHumanRate};
  engine::Command<float> CmdTakeDamage{this, "CmdTakeDamage", &PlayerController::CmdTakeDamageServer};
  engine::Command<int> CmdLevelup{this, "CmdLevelup", &PlayerController::CmdLevelupServer,
                                  engine::kHumanRate};
  engine::Command<> CmdCheckPlayerLevelUpConditions{this, "CmdCheckPlayerLevelUpConditions",
                                                    &PlayerController::CmdCheckPlayerLevelUpConditionsServer};
  engine::Command<std::string> CmdAddSkill{this, "CmdAddSkill", &PlayerController::CmdAddSkillServer,
                                           engine::kHumanRate};
  engine::Command<std::string> CmdRemoveSkill{this, "CmdRemoveSkill",
                                              &PlayerController::CmdRemoveSkillServer};
  engine::Command<engine::Vector3, engine::Quaternion, int> CmdFire{this, "CmdFire",
                                                                    &PlayerController::CmdFireServer};
  // A respawn that starts on the owning client (Second Wind, the revive button) asks the
  // server to respawn its copy too, so health and the active players agree everywhere.
  engine::Command<bool> CmdRespawn{this, "CmdRespawn", &PlayerController::CmdRespawnServer};
  // The profile's secret (32 bytes), sent once just before CmdSetPlayerId: the server keeps
  // its keyed hash and admits the identity only with the proof its first claimant gave.
  engine::Command<std::string> CmdProveIdentity{
      this, "CmdProveIdentity", &PlayerController::CmdProveIdentityServer, engine::kHumanRate};
  // The owner turned its revive offer down; the server then checks the end of the match.
  engine::Command<> CmdDeclineRevive{this, "CmdDeclineRevive", &PlayerController::CmdDeclineReviveServer,
                                     engine::kHumanRate};

  // --- client broadcasts and targeted calls -------------------------------------------
  engine::ClientRpc<float, float, float, int> RpcUpdateXp{this, "RpcUpdateXp",
                                                          &PlayerController::RpcUpdateXpClient};
  engine::ClientRpc<> RpcSetMaxLevel{this, "RpcSetMaxLevel", &PlayerController::RpcSetMaxLevelClient};
  engine::ClientRpc<std::string> RpcOpenWindow{this, "RpcOpenWindow", &PlayerController::RpcOpenWindowClient};
  engine::ClientRpc<int> RpcLevelUp{this, "RpcLevelUp", &PlayerController::RpcLevelUpClient};
  engine::ClientRpc<> RpcCheckSkills{this, "RpcCheckSkills", &PlayerController::RpcCheckSkillsClient};
  engine::TargetRpc<engine::Vector3> TargetRpcTeleportToPosition{
      this, "TargetRpcTeleportToPosition", &PlayerController::TargetRpcTeleportToPositionClient};
  engine::TargetRpc<engine::Vector3> TargetRpcMoveToPosition{
      this, "TargetRpcMoveToPosition", &PlayerController::TargetRpcMoveToPositionClient};
  // The level-up's three offers (positions in the shared skill catalogue, -1 for an empty
  // slot) to the levelling player's own device, just before RpcLevelUp.
  engine::TargetRpc<int, int, int> TargetRpcSkillOffer{this, "TargetRpcSkillOffer",
                                                       &PlayerController::TargetRpcSkillOfferClient};
  // Why the server refused this device's identity; the connection closes after it.
  engine::TargetRpc<std::string> TargetRpcIdentityRefused{this, "TargetRpcIdentityRefused",
                                                          &PlayerController::TargetRpcIdentityRefusedClient};

  // --- called by other parts of the game ----------------------------------------------
  bool isDead() const { return _Health.Get() <= 0; }
  // Server side: the match's respawn of all players.
  void Reset();
  void Respawn(bool sendToStart);
  void Resurrect() { Respawn(false); }
  void StartPause(bool value) { CmdPause(value); }
  // The revive popup's "no": the offer closes and the match may be lost.
  void DeclineRevive() { CmdDeclineRevive(); }
  // Server side: this player is on its way back (its revive offer is open, a Second Wind
  // or revive respawn is under way), so the match is not lost while it is down.
  bool ComebackUnderway() const;
  // Server side: the match has offered this player its revive.
  void OpenReviveOffer() { _reviveOffered = true; }
  // Server side: grants a level-up, the server's alone: draws and keeps its skill offer,
  // sends it to the player's own device and announces the level (RpcLevelUp).
  void LevelUp(int curLevel);
  // Refreshes the skill cache from the players' shared skills.
  void CheckSkills();
  // The hook of PlayerState and the server side of CmdSetState.
  void OnStateChanged(State value);
  // The reaction to a health change: run by the damage and heal steps on the server, by
  // the replicated health's hook on clients, and at local start-up.
  void OnHealthChanged(float value);
  void triggerAnimation(const std::string& name);
  ForcedMove& forcedMove() { return _forcedMove; }
  const ForcedMove& forcedMove() const { return _forcedMove; }
  // The damage an enemy's touch deals in the current room (progressive difficulty).
  float ContactDamage(float collisionDamage, bool isBoss) const;
  // The lead point of a shot and the time it takes to meet its target (LeadPrediction.h).
  static engine::Vector3 PredictivePos(engine::Vector3 shooterPosition, engine::Vector3 shooterVelocity,
                                       float shotSpeed, engine::Vector3 targetPosition,
                                       engine::Vector3 targetVelocity) {
    return tamo::PredictivePos(shooterPosition, shooterVelocity, shotSpeed, targetPosition, targetVelocity);
  }
  static float TimeToTravel(float shotSpeed, engine::Vector3 targetRelativePosition,
                            engine::Vector3 targetRelativeVelocity) {
    return tamo::TimeToTravel(shotSpeed, targetRelativePosition, targetRelativeVelocity);
  }
  // The current target of the shooting step, or null (a destroyed target reads as none).
  engine::SceneObject* target() const { return _target.Get(); }
  // Sets the target; a change raises "PlayerTargetChanged" on the device's bus with the new
  // target's object, or with the player's own object when the target is cleared (the
  // object stands for its transform; a weak handle, since the event arrives a frame later).
  void SetTarget(engine::SceneObject* value);
  // The nearest living enemy strictly inside the equipped weapon's aim range, or null; of
  // two at the same distance the one listed first in the scene.
  engine::SceneObject* getTarget() const;
  // The target stands strictly inside the equipped weapon's aim range.
  bool IsInRange() const;
  // One trigger of the shot cycle from the muzzle point: false while a burst pauses, or
  // when there is no target in range or the cooldown runs; true when it fired or ended a
  // burst.
  bool Shoot(engine::Vector3 startPosition, engine::Quaternion rotation);
  // Equips allWeapons[wID]; any other wID changes nothing.
  void ChangeWeapon(int wID);

  // --- behaviour and network hooks -----------------------------------------------------
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnStartServer() override;
  void OnStartLocalPlayer() override;
  void OnStopServer() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  friend void RegisterPlayerComponents(engine::ComponentTypes& types);

  void CmdSetStateServer(State value);
  void CmdHealServer(float amount);
  void CmdSetPlayerIdServer(std::string playerId);
  void CmdUpdateKillsServer(std::string id, int value);
  void CmdResetReadyStateServer();
  void CmdCheckReviveServer();
  void CmdPauseServer(bool value);
  void CmdTakeDamageServer(float damage);
  void CmdLevelupServer(int curLevel);
  void CmdCheckPlayerLevelUpConditionsServer();
  void CmdAddSkillServer(std::string s);
  void CmdRemoveSkillServer(std::string skillname);
  void CmdFireServer(engine::Vector3 pos, engine::Quaternion rota, int diagbullets);
  void CmdRespawnServer(bool sendToStart);
  void CmdDeclineReviveServer();
  void CmdProveIdentityServer(std::string secret);
  void TargetRpcIdentityRefusedClient(std::string reason);
  // Refuses this connection's identity claim: logged, told to the client, disconnected.
  void RefuseIdentity(const std::string& playerId, const std::string& why);
  void RpcUpdateXpClient(float prev, float cur, float next, int curlvl);
  void RpcSetMaxLevelClient();
  void RpcOpenWindowClient(std::string windowHeader);
  void RpcLevelUpClient(int lvl);
  void RpcCheckSkillsClient();
  void TargetRpcTeleportToPositionClient(engine::Vector3 target);
  void TargetRpcMoveToPositionClient(engine::Vector3 target);
  void TargetRpcSkillOfferClient(int first, int second, int third);
  // Sends the player's oldest open skill offer and level again (a rejoin's device has
  // neither); nothing when no choice is open.
  void ResendOpenOffer(int curLevel);
  // The player's oldest open offer to its own device.
  void SendOpenOffer(const SkillManager& skills);

  // Per-frame steps of targeting and shooting (PlayerControllerTargeting.cpp,
  // PlayerControllerFiring.cpp).
  void UpdateTargeting();
  void UpdateLeadPrediction();
  // Faces the aim point; true when it did (there is a target).
  bool FaceTargetWhileAutoShooting(const StickControllerBase* stick);
  void UpdateFiring();
  // The speed of bulletTemplate's bullet, read once per template; 0 when there is none.
  float ShotSpeed();
  // Server side: whether a client's shot may be fired; each refusal is logged once.
  bool AcceptRemoteFire(engine::Vector3 pos, int diagbullets);
  // Server side: the fan of bullets of one shot with the weapon and this copy's skills.
  void SpawnShot(const Weapon& weapon, engine::Vector3 pos, engine::Quaternion rota, int diagbullets);
  void PlayShotEffects(const Weapon& weapon);

  void UpdateStickMovement(const StickControllerBase* stick);
  // The hook of _Health: a change from the network gets its reaction here; the server's
  // own assignments get theirs from the step that made them, so each runs once.
  void OnHealthSynced(float oldValue, float value, engine::SyncOrigin origin);
  // The stick's state, asked for every frame: a client sends it only when the server does
  // not hold it already (or has it on the way).
  void RequestState(State value);
  // The hook's steps with the health before the change in view; false when the change was
  // refused (the player was already dead).
  void ApplyHealthChange(float oldHealth, float value);
  // Death; true when Second Wind took over (the rest of the change is skipped).
  bool Die();
  // Sends a command where this copy may: on the server (runs at once) or on the owning
  // client. Other copies learn the outcome from the server's replicated state.
  bool MaySendCommands() const;
  engine::Routine RespawnRoutine(bool sendToStart);
  engine::Routine ReviveCheckRoutine();
  engine::Routine TeleportRoutine(engine::Vector3 target);
  void ApplyContact(const EnemyContact& enemy);

  ForcedMove _forcedMove;
  engine::Ref<engine::SceneObject> _target;
  engine::RoutineHandle _respawnHandle;
  engine::RoutineHandle _reviveCheckHandle;
  // The state this client last asked for, and the server's state when it asked.
  struct StateRequest {
    State value;
    State heldThen;
  };
  std::optional<StateRequest> _stateRequest;
  // Server side: this player was offered its revive and has neither taken nor declined it.
  bool _reviveOffered = false;
  // Server side: this player died while the group held Second Wind, which its own device
  // spends; cleared when that respawn arrives or the device asks for its revive instead.
  bool _secondWindExpected = false;
  // The local player's win sequence is showing its room-transition screen.
  bool _winSequenceShown = false;
  // Server side: the keyed hash of the secret this connection sent, once it has.
  std::optional<engine::Sha256Digest> _identityProof;
  // bulletTemplate's address when its speed was read, and that speed.
  std::string _shotSpeedOf;
  float _shotSpeed = 0;
  // Server side: the shots a client may still send now, refilled at its weapon's rate.
  engine::TokenBucket _fireTokens;
  engine::RateLimit _fireRate;
};

// Names the player components for content ("PlayerController" and its authored fields).
void RegisterPlayerComponents(engine::ComponentTypes& types);

}  // namespace tamo
