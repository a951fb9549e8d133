#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkMethods.h"
#include "engine/net/SyncVar.h"
#include "engine/platform/Sha256.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "game/audio/SoundPort.h"

namespace tamo::engine {
class ComponentTypes;
class Runtime;
class Transform;
}  // namespace tamo::engine

namespace tamo {

class PlayerController;
class RoomManager;

// The server's referee of a match: the record of every player who joined (kills,
// experience, level, revive, ready state), the active players and the live enemies, the
// crediting of kills, level-ups one at a time, the one revive per player, and the rule
// that ends a room or the match. It also holds the device-wide game speed and cease fire
// that the fight's code reads every frame, and relays sounds to every client.
//
// One network object in the online scene; it publishes itself as the device's Instance
// when created. The server owns all its state: server-only members called where no
// server runs log the "[Server] function" warning and return an empty result.
class MatchManager : public engine::NetworkBehaviour {
 public:
  enum class MatchResult : std::int32_t {
    NONE = 0,
    ROOMVICTORY = 1,  // the current room is cleared and more rooms follow
    VICTORY = 2,      // the last room is cleared
    DEFEAT = 3,       // every player is down
  };

  // One player's record in this match, copied in and out of `players`.
  struct PlayerData {
    // The player object; reads as missing once that object is gone, and the record keeps
    // the handle so a rejoin under the same identity finds it.
    engine::Ref<PlayerController> player;
    std::string playerID;  // empty in a not-found record
    int killCount = 0;
    bool loadingScene = false;
    bool notReady = false;
    float MatchXP = 0;
    int MatchLevel = 0;
    bool hasRevive = false;

    bool IsFound() const { return !playerID.empty(); }
  };

  // --- authored tuning ------------------------------------------------------------
  bool AllowProgressiveDifficulty = true;
  float DamageDifficultyModifierPerRoom = 1.5f;
  float HpDifficultyModifierPerRoom = 1.5f;
  int XpPerLevel = 100;
  float XpPerKill = 10;
  int MaxLevel = 10;
  // Seconds of real time the room sequence waits for a player's ready report (arrival,
  // skill choice, transition screen) before it goes on without it and logs who held it.
  float ReadyTimeout = 60;

  // --- replicated state (in this order on the wire) -------------------------------
  engine::SyncVar<MatchResult> matchResult{
      this, MatchResult::NONE, engine::NetRange<MatchResult>{MatchResult::NONE, MatchResult::DEFEAT}};
  engine::SyncVar<bool> matchStarted{this, false};

  // --- server-side lists ----------------------------------------------------------
  // One record per identity that has joined, in joining order; records are never dropped.
  std::vector<PlayerData> players;
  // Players that count for readiness, defeat and broadcasts; each object at most once.
  std::vector<engine::Ref<PlayerController>> activePlayers;
  // Live enemies of the current room. Enemies are networked behaviours; the handle is all
  // the match needs of them (their network id and position).
  std::vector<engine::Ref<engine::NetworkBehaviour>> enemies;

  // Unscaled time when the last room or match ended.
  float roomEndTime = 0;
  // Current value of the eased pause.
  float tGs = 0;

  // --- the device's instance ------------------------------------------------------
  static MatchManager* Instance();
  static MatchManager* Instance(engine::Runtime& runtime);

  // --- game speed and cease fire (per device, mirrored from the server) -----------
  // Factor on frame time for game logic (1 normal, 0 frozen). 1 without a runtime.
  static float GameSpeed();
  static float GameSpeed(engine::Runtime& runtime);
  // Game speed below 1.
  static bool isPausing();
  static bool isPausing(engine::Runtime& runtime);
  // Nobody shoots, players take no damage.
  static bool ceaseFire();
  static bool ceaseFire(engine::Runtime& runtime);

  // --- records (server-only) ------------------------------------------------------
  PlayerData GetPlayerData(const std::string& playerID);
  PlayerData GetPlayerData(const PlayerController* controller);
  void SetPlayerData(const PlayerData& data);

  // --- players (server-only) ------------------------------------------------------
  // A player object has reported its identity: add or refresh its record, make it active.
  void AddPlayerController(PlayerController* playerToAdd);
  void SetControllerActive(PlayerController* playerToSet, bool active);
  void RemovePlayerController(PlayerController* playerToRemove);

  // --- proof of identity (server-only) -------------------------------------------
  // What a player's secret is kept as: a hash under this match's own random key, so the
  // secret itself is never stored.
  engine::Sha256Digest IdentityProof(std::string_view secret) const;
  // Whether a claim of `playerID` with this proof may join. The first claimant's proof is
  // kept for the life of the match; a later claim of the same identity (its player
  // connected or away) must bring the same proof, as a genuine rejoin does.
  bool AdmitIdentity(const std::string& playerID, const engine::Sha256Digest& proof);

  // --- kills, experience and levels -----------------------------------------------
  // Credits `value` kills (0 resets the count) of an enemy with maximum health `HP`.
  // Silent where no server runs.
  void UpdateKills(const std::string& playerId, int value, float HP);
  engine::ClientRpc<std::string, int> RpcUpdateKills{this, "RpcUpdateKills",
                                                     &MatchManager::RpcUpdateKillsClient};
  // Client side: every player's kill count as the server last announced it, by identity
  // (what a client knows of the others' kills, for the match's summary).
  const std::map<std::string, int>& AnnouncedKills() const { return _announcedKills; }
  // Server-only: shows a player its record as it stands (kills, experience, level) without
  // changing it; what a player object's start asks for, so a rejoin keeps its progress.
  void RefreshPlayerProgress(const std::string& playerId);
  // At most one level per call.
  void checkLevelUps(const std::string& playerId);
  void CheckLevelUpForAllPlayers();

  // --- revive ---------------------------------------------------------------------
  void CheckRevive(const std::string& playerID);
  engine::ClientRpc<std::string> RpcShowRevive{this, "RpcShowRevive", &MatchManager::RpcShowReviveClient};

  // --- enemies (server-only) ------------------------------------------------------
  void AddEnemy(engine::NetworkBehaviour* enemyToAdd);
  void EnemyDied(engine::NetworkBehaviour* deadEnemy);
  // The position holder of a live enemy drawn uniformly; null when there is none.
  engine::Transform* GetRandomEnemyTransform();

  // --- end conditions (server-only) -----------------------------------------------
  void CheckMatchEndConditions();
  void MatchEndTrigger();

  // --- ready states (server-only) -------------------------------------------------
  void SetPlayerNotReadyState(const PlayerController* controller, bool state);
  void SetPlayerNotReadyToAll(bool state);
  bool AreClientsNotReady();

  // --- difficulty -----------------------------------------------------------------
  // Factors for an enemy spawned now: HpDifficultyModifierPerRoom (or the damage one)
  // raised to (room index - 2) from room index 3 on, for non-bosses, while progressive
  // difficulty is on and a room manager exists; 1 otherwise.
  float EnemyHpFactor(bool isBoss) const;
  float EnemyDamageFactor(bool isBoss) const;

  // --- the match's sequence of rooms (server-only unless said) --------------------
  // The "SceneLoaded" listener: a room scene has been loaded for the match.
  void OnSceneLoaded(const std::any& obj);
  // Starts the room start sequence unless it runs or a fight is on.
  void MatchStart();
  // The room or match has ended with `matchResult`: the room end sequence.
  void MatchEnd();
  // Moves the room index on and loads the next room after a cleared one.
  void LoadNextScene();
  // Back to the first room with every player respawned, after a victory.
  void RestartMatch();
  void RespawnPlayers();
  // Marks every active player not ready and teleports each to the next start position.
  void TeleportToNextRoom();
  // Walks each active player to the next start position.
  void MoveClientsToNextRoom();
  // Client side: the message that ends a room or the match, then the player's win pose.
  engine::Routine ShowMatchEndMessage(MatchResult result, bool firstRoom);
  // The end message this device shows, or none.
  const engine::ObjectRef& MatchEndMessage() const { return _matchEndMessage; }
  const engine::RoutineHandle& MatchStartHandle() const { return _matchStartHandle; }

  // --- broadcasts -----------------------------------------------------------------
  // Raise a bus event on every client (the host's own included).
  engine::ClientRpc<std::string> RpcGameEvent{this, "RpcGameEvent", &MatchManager::RpcGameEventClient};
  engine::ClientRpc<std::string, std::string> RpcGameEventText{this, "RpcGameEventText",
                                                               &MatchManager::RpcGameEventTextClient};
  engine::ClientRpc<> RpcOpenTopBarrier{this, "RpcOpenTopBarrier", &MatchManager::RpcOpenTopBarrierClient};
  // The result as its number, and whether the room that ended is the first one.
  engine::ClientRpc<int, bool> RpcMatchEndClient{this, "RpcMatchEndClient",
                                                 &MatchManager::RpcMatchEndClientClient};
  engine::ClientRpc<> RpcHideMatchEndMessage{this, "RpcHideMatchEndMessage",
                                             &MatchManager::RpcHideMatchEndMessageClient};
  // Every device unloads a room the players have left behind (see UnloadLeftRooms).
  engine::ClientRpc<std::string> RpcUnloadRoom{this, "RpcUnloadRoom", &MatchManager::RpcUnloadRoomClient};

  // --- game speed, pause and cease fire (server-only) -----------------------------
  void SetServerGameSpeed(float value);
  void PauseGame(bool value);
  void SetCeaseFire(bool cease);
  // Pauses; during the fight also holds the cease fire.
  void StartPause(bool value);
  // Eases the game speed down to 0.1 or up to 1, one step every 0.1 s.
  engine::Routine PauseCor(bool pause);
  // Starts PauseCor (replacing a running one) and keeps its handle.
  engine::RoutineHandle StartPauseCor(bool pause);
  engine::ClientRpc<float> RpcSetGameSpeed{this, "RpcSetGameSpeed", &MatchManager::RpcSetGameSpeedClient};
  engine::ClientRpc<bool> RpcSetCeaseFire{this, "RpcSetCeaseFire", &MatchManager::RpcSetCeaseFireClient};

  // --- sound relays (called on the server; play on every client) ------------------
  engine::ClientRpc<Audio::SoundsetCategory, std::string, int> RpcPlayMenuSound{
      this, "RpcPlayMenuSound", &MatchManager::RpcPlayMenuSoundClient};
  engine::ClientRpc<Audio::SoundsetCategory, std::string, engine::Vector3, int> RpcPlaySound{
      this, "RpcPlaySound", &MatchManager::RpcPlaySoundClient};
  engine::ClientRpc<Audio::SoundsetCategory, std::string> RpcPlaySfxSoundAtListener{
      this, "RpcPlaySfxSoundAtListener", &MatchManager::RpcPlaySfxSoundAtListenerClient};

  // --- lifecycle ------------------------------------------------------------------
  void Awake() override;
  void OnDestroy() override;
  void OnStartServer() override;
  void OnStartClient() override;
  // Empties the three lists (server-only).
  void Initialize();

  float VictoryMessageShowDuration() const { return _victoryMessageShowDuration; }
  float VictoryMessageShowDelay() const { return _victoryMessageShowDelay; }
  const engine::RoutineHandle& PauseHandle() const { return _pauseHandle; }

 private:
  friend void RegisterMatchComponents(engine::ComponentTypes& types);

  void RpcUpdateKillsClient(std::string playerId, int value);
  void RpcShowReviveClient(std::string playerID);
  void RpcGameEventClient(std::string eventName);
  void RpcGameEventTextClient(std::string eventName, std::string text);
  void RpcOpenTopBarrierClient();
  void RpcMatchEndClientClient(int result, bool firstRoom);
  void RpcHideMatchEndMessageClient();
  void RpcUnloadRoomClient(std::string sceneName);
  // Once the next room's fight is on, nothing needs the rooms before the previous one: their
  // objects, meshes and spawn points go on every device, so a match costs two rooms, not all
  // it has passed.
  void UnloadLeftRooms();
  // A room of the match that is neither the current nor the previous one.
  static bool IsLeftBehind(const RoomManager& rooms, const std::string& room);
  void UnloadRoomHere(const std::string& sceneName);
  // A client without a room-transition screen up (it joined after its room ended) has
  // nothing to fade out: it reports ready at once, or the next room would wait for it.
  void OnRoomTransitionFadeOut();
  // The room start, room end and room transition sequences.
  engine::Routine RoomStartRoutine();
  engine::Routine RoomEndRoutine();
  engine::Routine ServerTransitionToNextRoom(engine::ObjectRef localPlayer);
  // Raises the event here and on every client.
  void RaiseEverywhere(const std::string& eventName);
  void RaiseEverywhere(const std::string& eventName, const std::string& text);
  engine::Routine WaitForReady();
  // The players still not ready are logged by name and waited for no longer.
  void StopWaitingForReady();
  void RpcSetGameSpeedClient(float value);
  void RpcSetCeaseFireClient(bool cease);
  void RpcPlayMenuSoundClient(Audio::SoundsetCategory category, std::string setName, int forceIndex);
  void RpcPlaySoundClient(Audio::SoundsetCategory category, std::string setName, engine::Vector3 position,
                          int forceIndex);
  void RpcPlaySfxSoundAtListenerClient(Audio::SoundsetCategory category, std::string setName);
  void OnSyncedGameSpeed(float value);
  void OnSyncedCeaseFire(bool value);

  bool ServerOnly(const char* signature);
  int CurrentRoomIndexOrZero() const;
  int RecordIndex(const std::string& playerID) const;
  int RecordIndex(const PlayerController* controller) const;
  int RecordIndex(const engine::Ref<PlayerController>& controller) const;
  void SetHandleActive(const engine::Ref<PlayerController>& handle, bool active);
  void PruneEnemies();
  bool AnyComebackUnderway() const;
  // The kill count to every client's HUD, experience and level to the player's.
  void AnnounceProgress(const PlayerData& record);
  void SendPlayersToNextStart(bool teleport);

  std::string _identityKey;
  std::map<std::string, int> _announcedKills;
  std::map<std::string, engine::Sha256Digest> _identityProofs;

  float _victoryMessageShowDuration = 2;
  float _victoryMessageShowDelay = 0.5f;
  engine::RoutineHandle _matchStartHandle;
  engine::ObjectRef _matchEndMessage;
  // The room scene whose load the sequence last acted on. The same name again, with no
  // scene change asked for since, is the "SceneLoaded" of a client joining mid-match.
  std::string _roomInPlay;
  // The room in play has had its end (MatchEnd); the next room's start clears it.
  bool _roomEnded = false;
  engine::RoutineHandle _pauseHandle;

  // The server's game speed and cease fire as replicated state, so that a client that
  // joins mid-match starts with the current values rather than the defaults; the
  // broadcasts above carry each change at once.
  engine::SyncVar<float> _syncedGameSpeed{this, 1.f, &MatchManager::OnSyncedGameSpeed};
  engine::SyncVar<bool> _syncedCeaseFire{this, false, &MatchManager::OnSyncedCeaseFire};
};

// Names the match's component and its authored fields for content ("MatchManager").
void RegisterMatchComponents(engine::ComponentTypes& types);

}  // namespace tamo
