#include "game/match/MatchManager.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "engine/content/ComponentTypes.h"
#include "engine/core/DeviceInstance.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkGuards.h"
#include "engine/prefs/ProfileSecret.h"
#include "game/core/Debug.h"
#include "game/core/GameEvent.h"
#include "game/gui/GuiPort.h"
#include "game/match/MatchManagerPlayerCalls.h"
#include "game/match/MatchManagerState.h"
#include "game/match/RoomManager.h"
#include "game/player/PlayerController.h"
#include "game/settings/ProfileManager.h"

namespace tamo {

using engine::Runtime;

namespace {

MatchState& StateOf(Runtime& runtime) { return runtime.GetServices().Get<MatchState>(); }

template <class T>
bool Contains(const std::vector<engine::Ref<T>>& list, const engine::Ref<T>& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

void RegisterMatchComponents(engine::ComponentTypes& types) {
  using M = MatchManager;
  types.Register<M>("MatchManager")
      .Field("_victoryMessageShowDuration", &M::_victoryMessageShowDuration)
      .Field("_victoryMessageShowDelay", &M::_victoryMessageShowDelay)
      .Field("AllowProgressiveDifficulty", &M::AllowProgressiveDifficulty)
      .Field("DamageDifficultyModifierPerRoom", &M::DamageDifficultyModifierPerRoom)
      .Field("HpDifficultyModifierPerRoom", &M::HpDifficultyModifierPerRoom)
      .Field("XpPerLevel", &M::XpPerLevel)
      .Field("XpPerKill", &M::XpPerKill)
      .Field("MaxLevel", &M::MaxLevel)
      .Field("ReadyTimeout", &M::ReadyTimeout);
}

MatchManager* MatchManager::Instance() { return engine::DeviceInstance<MatchManager>::Get(); }

MatchManager* MatchManager::Instance(Runtime& runtime) {
  return engine::DeviceInstance<MatchManager>::Get(runtime);
}

bool MatchManager::ServerOnly(const char* signature) { return engine::ServerGuard(runtime(), signature); }

// --- lifecycle ------------------------------------------------------------------------

void MatchManager::Awake() {
  engine::DeviceInstance<MatchManager>::Set(runtime(), this);
  _identityKey = engine::RandomBytes(32);
  players.clear();
  activePlayers.clear();
  enemies.clear();
  matchStarted = false;
  GameEvent::RegisterToEvent(runtime(), "SceneLoaded", EventCallback(this, &MatchManager::OnSceneLoaded));
  GameEvent::RegisterToEvent(runtime(), "fadeout_room_transition_screen",
                             EventCallback(this, &MatchManager::OnRoomTransitionFadeOut));
}

void MatchManager::OnStartServer() { Initialize(); }

void MatchManager::Initialize() {
  if (!ServerOnly("void MatchManager::Initialize()")) return;
  players.clear();
  activePlayers.clear();
  enemies.clear();
  // The proofs go with the records they guard.
  _identityProofs.clear();
  _identityKey = engine::RandomBytes(32);
}

// --- proof of identity ----------------------------------------------------------------

engine::Sha256Digest MatchManager::IdentityProof(std::string_view secret) const {
  return engine::HmacSha256(_identityKey, secret);
}

bool MatchManager::AdmitIdentity(const std::string& playerID, const engine::Sha256Digest& proof) {
  if (!ServerOnly("bool MatchManager::AdmitIdentity(string, Sha256Digest)")) return false;
  auto [kept, first] = _identityProofs.try_emplace(playerID, proof);
  if (first) return true;
  // Compared in full whatever the first difference, so the time taken tells nothing.
  std::uint8_t difference = 0;
  for (size_t i = 0; i < proof.size(); ++i)
    difference |= static_cast<std::uint8_t>(kept->second[i] ^ proof[i]);
  return difference == 0;
}

void MatchManager::OnDestroy() {
  MatchState& state = StateOf(runtime());
  // The device leaves the fight: nothing may stay frozen or shielded by this match.
  state.ceaseFire = false;
  state.gameSpeed = 1;
  matchStarted = false;
  _pauseHandle.Stop();
  GameEvent::UnRegisterEvent(runtime(), "SceneLoaded", EventCallback(this, &MatchManager::OnSceneLoaded));
  GameEvent::UnRegisterEvent(runtime(), "fadeout_room_transition_screen",
                             EventCallback(this, &MatchManager::OnRoomTransitionFadeOut));
  engine::DeviceInstance<MatchManager>::Clear(runtime(), this);
}

// --- records --------------------------------------------------------------------------

int MatchManager::RecordIndex(const std::string& playerID) const {
  for (size_t i = 0; i < players.size(); ++i)
    if (players[i].playerID == playerID) return static_cast<int>(i);
  return -1;
}

int MatchManager::RecordIndex(const PlayerController* controller) const {
  if (!controller) return -1;
  return RecordIndex(engine::Ref<PlayerController>(const_cast<PlayerController*>(controller)));
}

int MatchManager::RecordIndex(const engine::Ref<PlayerController>& controller) const {
  // Handles compare by identity, so this also finds the record of an object that is gone.
  if (controller.Id().IsNull()) return -1;
  for (size_t i = 0; i < players.size(); ++i)
    if (players[i].player == controller) return static_cast<int>(i);
  return -1;
}

MatchManager::PlayerData MatchManager::GetPlayerData(const std::string& playerID) {
  if (!ServerOnly("PlayerData MatchManager::GetPlayerData(string)")) return {};
  int index = RecordIndex(playerID);
  return index < 0 ? PlayerData{} : players[index];
}

MatchManager::PlayerData MatchManager::GetPlayerData(const PlayerController* controller) {
  if (!ServerOnly("PlayerData MatchManager::GetPlayerData(PlayerController)")) return {};
  int index = RecordIndex(controller);
  return index < 0 ? PlayerData{} : players[index];
}

void MatchManager::SetPlayerData(const PlayerData& data) {
  if (!ServerOnly("void MatchManager::SetPlayerData(PlayerData)")) return;
  int index = RecordIndex(data.playerID);
  if (index >= 0) players[index] = data;
}

// --- players --------------------------------------------------------------------------

void MatchManager::AddPlayerController(PlayerController* playerToAdd) {
  if (!ServerOnly("void MatchManager::AddPlayerController(PlayerController)")) return;
  if (!playerToAdd) return;
  std::string id = matchcalls::PlayerId(*playerToAdd);
  if (id.empty()) {
    // An empty identity reads as "no record" everywhere and would merge every such
    // player into one record, each newcomer pushing the previous one out of the match.
    Debug::LogError(runtime(),
                    "A player without an identity cannot join the match: " + playerToAdd->Describe());
    return;
  }
  GameEvent::TriggerEvent(runtime(), "AddPlayer", std::any(matchcalls::NetId(*playerToAdd)));
  if (IsServer()) GameEvent::TriggerEvent(runtime(), "MatchStart");
  RpcGameEvent("MatchStart");
  if (players.empty() && matchResult.Get() != MatchResult::VICTORY) matchResult = MatchResult::NONE;

  int index = RecordIndex(id);
  PlayerData record = index >= 0 ? players[index] : PlayerData{};
  engine::Ref<PlayerController> previous = record.player;
  record.player = playerToAdd;
  record.playerID = id;
  record.hasRevive = true;
  record.notReady = false;
  if (index < 0) {
    players.push_back(record);
  } else {
    if (!(previous == record.player)) SetHandleActive(previous, false);
    players[index] = record;
  }
  SetControllerActive(playerToAdd, true);
}

void MatchManager::SetControllerActive(PlayerController* playerToSet, bool active) {
  if (!ServerOnly("void MatchManager::SetControllerActive(PlayerController, bool)")) return;
  SetHandleActive(engine::Ref<PlayerController>(playerToSet), active);
}

// By handle, so that an object that is gone can still leave the list.
void MatchManager::SetHandleActive(const engine::Ref<PlayerController>& handle, bool active) {
  if (handle.Id().IsNull()) return;
  auto it = std::find(activePlayers.begin(), activePlayers.end(), handle);
  if (active && it == activePlayers.end() && handle.IsAlive()) activePlayers.push_back(handle);
  if (!active && it != activePlayers.end()) activePlayers.erase(it);
}

void MatchManager::RemovePlayerController(PlayerController* playerToRemove) {
  if (!ServerOnly("void MatchManager::RemovePlayerController(PlayerController)")) return;
  if (!playerToRemove) return;
  SetControllerActive(playerToRemove, false);
  GameEvent::TriggerEvent(runtime(), "RemovePlayer", std::any(matchcalls::NetId(*playerToRemove)));
}

// --- kills, experience and levels -----------------------------------------------------

void MatchManager::UpdateKills(const std::string& playerId, int value, float HP) {
  if (!IsServer()) return;
  int index = RecordIndex(playerId);
  if (index < 0 || playerId.empty() || matchResult.Get() == MatchResult::VICTORY) return;
  PlayerData record = players[index];
  PlayerController* player = record.player.Get();

  record.killCount = value == 0 ? 0 : record.killCount + value;
  // Bonuses live on the player object; a player who has left earns plain experience
  // until it is back, when the next kill recomputes the total with its bonus.
  float xpBoni = player ? matchcalls::XpBoni(*player) : 1.f;
  record.MatchXP = xpBoni * (XpPerKill * static_cast<float>(record.killCount));
  players[index] = record;

  if (player) {
    float vampBoni = matchcalls::VampBoni(*player);
    if (vampBoni > 1) matchcalls::Heal(*player, HP / 100.f * vampBoni);
  }
  AnnounceProgress(record);
}

void MatchManager::AnnounceProgress(const PlayerData& record) {
  RpcUpdateKills(record.playerID, record.killCount);
  PlayerController* player = record.player.Get();  // a heal before this may have run game code
  if (!player) return;
  if (record.MatchLevel >= MaxLevel) {
    matchcalls::SetMaxLevel(*player);
  } else {
    matchcalls::UpdateXp(*player, static_cast<float>(record.MatchLevel * XpPerLevel), record.MatchXP,
                         static_cast<float>((record.MatchLevel + 1) * XpPerLevel), record.MatchLevel);
  }
}

void MatchManager::RefreshPlayerProgress(const std::string& playerId) {
  if (!ServerOnly("void MatchManager::RefreshPlayerProgress(string)")) return;
  int index = RecordIndex(playerId);
  if (index >= 0 && !playerId.empty()) AnnounceProgress(players[index]);
}

void MatchManager::RpcUpdateKillsClient(std::string playerId, int value) {
  if (!playerId.empty()) _announcedKills[playerId] = value;
  // The device's own identity, whether or not its player object is there yet.
  if (playerId.empty() || playerId != ProfileManager::PlayerId(runtime())) return;
  GuiPort::Of(runtime()).ShowKills(value);
}

void MatchManager::checkLevelUps(const std::string& playerId) {
  if (!ServerOnly("void MatchManager::checkLevelUps(string)") || !IsServer()) return;
  int index = RecordIndex(playerId);
  if (index < 0 || playerId.empty() || matchResult.Get() == MatchResult::VICTORY) {
    if (index >= 0) SetPlayerNotReadyState(players[index].player.Get(), false);
    return;
  }
  PlayerData record = players[index];
  PlayerController* player = record.player.Get();
  // A player who has left gets no level while away: the choice of a skill needs its
  // object. Its experience stays, so the check after its return grants the level.
  if (!player) return;

  int level = std::max(record.MatchLevel, 0);
  if (level >= MaxLevel) {
    matchcalls::SetMaxLevel(*player);
    SetPlayerNotReadyState(player, false);
    return;
  }
  bool levelUp = record.MatchXP >= static_cast<float>(XpPerLevel * (level + 1));
  if (levelUp) record.MatchLevel += 1;
  record.notReady = levelUp;
  // Stored before the level-up goes out: on the host its skill choice can come back here
  // within the same call.
  players[index] = record;
  if (levelUp) matchcalls::Levelup(*player, record.MatchLevel);

  if ((player = record.player.Get())) {
    matchcalls::UpdateXp(*player, static_cast<float>(level * XpPerLevel), record.MatchXP,
                         static_cast<float>((level + 1) * XpPerLevel), level);
  }
  if ((player = record.player.Get())) matchcalls::CheckSkills(*player);
}

void MatchManager::CheckLevelUpForAllPlayers() {
  if (!ServerOnly("void MatchManager::CheckLevelUpForAllPlayers()")) return;
  RoomManager* rooms = RoomManager::Instance(runtime());
  if (!rooms) return;
  int room = rooms->currentRoomIndex.Get();
  std::vector<engine::Ref<PlayerController>> active = activePlayers;
  if (room >= 2) {
    for (const auto& handle : active) {
      int index = RecordIndex(handle);
      std::string id = handle ? matchcalls::PlayerId(*handle) : (index >= 0 ? players[index].playerID : "");
      if (!id.empty()) checkLevelUps(id);
    }
  } else if (room == 1) {
    // The start room: every player picks a first skill before the first fight.
    for (const auto& handle : active) {
      PlayerController* player = handle.Get();
      if (!player) continue;
      SetPlayerNotReadyState(player, true);
      matchcalls::Levelup(*player, 0);
    }
  }
}

// --- revive ---------------------------------------------------------------------------

void MatchManager::CheckRevive(const std::string& playerID) {
  PlayerData record = GetPlayerData(playerID);
  if (record.IsFound() && record.hasRevive) {
    // Used up before the offer goes out, so that declining it (which may come back at
    // once on the host) already counts this player as down.
    record.hasRevive = false;
    SetPlayerData(record);
    // Until it is answered the offer holds off a defeat.
    if (PlayerController* player = record.player.Get()) matchcalls::OpenReviveOffer(*player);
    RpcShowRevive(playerID);
    return;
  }
  CheckMatchEndConditions();
}

void MatchManager::RpcShowReviveClient(std::string playerID) {
  if (playerID.empty() || playerID != matchcalls::LocalPlayerId(runtime())) return;
  GuiPort::Of(runtime()).OpenPopup("RevivePopup");
}

// --- enemies --------------------------------------------------------------------------

void MatchManager::AddEnemy(engine::NetworkBehaviour* enemyToAdd) {
  if (!ServerOnly("void MatchManager::AddEnemy(EnemyBase)")) return;
  // A missing enemy can never die, so listing it would hold the room open for good.
  if (!enemyToAdd) return;
  engine::Ref<engine::NetworkBehaviour> handle(enemyToAdd);
  if (!Contains(enemies, handle)) enemies.push_back(handle);
  GameEvent::TriggerEvent(runtime(), "AddEnemy", std::any(enemyToAdd->NetId()));
}

void MatchManager::EnemyDied(engine::NetworkBehaviour* deadEnemy) {
  if (!ServerOnly("void MatchManager::EnemyDied(EnemyBase)")) return;
  std::uint32_t netId = deadEnemy ? deadEnemy->NetId() : 0;
  if (deadEnemy) {
    auto it = std::find(enemies.begin(), enemies.end(), engine::Ref<engine::NetworkBehaviour>(deadEnemy));
    if (it != enemies.end()) enemies.erase(it);
  }
  CheckMatchEndConditions();
  if (deadEnemy) GameEvent::TriggerEvent(runtime(), "RemoveEnemy", std::any(netId));
}

void MatchManager::PruneEnemies() {
  std::erase_if(enemies, [](const engine::Ref<engine::NetworkBehaviour>& enemy) { return !enemy.IsAlive(); });
}

engine::Transform* MatchManager::GetRandomEnemyTransform() {
  PruneEnemies();
  if (enemies.empty()) return nullptr;
  int pick = runtime().Rng().Range(0, static_cast<int>(enemies.size()));
  return &enemies[pick]->GetTransform();
}

// --- end conditions -------------------------------------------------------------------

void MatchManager::CheckMatchEndConditions() {
  if (!ServerOnly("void MatchManager::CheckMatchEndConditions()")) return;
  if (matchResult.Get() != MatchResult::NONE) return;
  // An enemy destroyed without reporting its death is not fighting any more, and a player
  // whose object is gone has left the match.
  PruneEnemies();
  std::erase_if(activePlayers, [](const engine::Ref<PlayerController>& player) { return !player.IsAlive(); });
  MatchResult result;
  if (!enemies.empty()) {
    bool allDown = true;
    for (const auto& handle : activePlayers) {
      allDown = allDown && matchcalls::IsDead(*handle);
      int index = RecordIndex(handle);
      allDown = allDown && !(index >= 0 && players[index].hasRevive);
    }
    // A player on its way back (revive offer open, respawning) is out of the active players
    // for a moment but not out of the match.
    if (!allDown || AnyComebackUnderway()) return;
    result = MatchResult::DEFEAT;
  } else {
    RoomManager* rooms = RoomManager::Instance(runtime());
    bool last = !rooms || rooms->currentRoomIndex.Get() == rooms->LastRoomIndex();
    result = last ? MatchResult::VICTORY : MatchResult::ROOMVICTORY;
  }
  matchResult = result;
  MatchEnd();
}

bool MatchManager::AnyComebackUnderway() const {
  for (const PlayerData& record : players)
    if (const PlayerController* player = record.player.Get(); player && matchcalls::ComebackUnderway(*player))
      return true;
  return false;
}

void MatchManager::MatchEndTrigger() {
  if (!ServerOnly("void MatchManager::MatchEndTrigger()")) return;
  if (matchStarted.Get() && matchResult.Get() == MatchResult::NONE) CheckMatchEndConditions();
}

// --- ready states ---------------------------------------------------------------------

void MatchManager::SetPlayerNotReadyState(const PlayerController* controller, bool state) {
  if (!ServerOnly("void MatchManager::SetPlayerNotReadyState(PlayerController, bool)")) return;
  int index = RecordIndex(controller);
  if (index < 0 || !players[index].player.IsAlive()) return;
  players[index].notReady = state;
}

void MatchManager::SetPlayerNotReadyToAll(bool state) {
  if (!ServerOnly("void MatchManager::SetPlayerNotReadyToAll(bool)")) return;
  std::vector<engine::Ref<PlayerController>> active = activePlayers;
  for (const auto& handle : active)
    if (PlayerController* player = handle.Get()) SetPlayerNotReadyState(player, state);
}

bool MatchManager::AreClientsNotReady() {
  if (!ServerOnly("bool MatchManager::AreClientsNotReady()")) return false;
  // A player whose object is gone cannot report ready; waiting for it would stall the match.
  for (const auto& handle : activePlayers) {
    int index = RecordIndex(handle);
    if (index >= 0 && players[index].notReady && players[index].player.IsAlive()) return true;
  }
  return false;
}

// --- difficulty -----------------------------------------------------------------------

namespace {
float RoomFactor(const MatchManager& match, float perRoom, bool isBoss) {
  if (!match.AllowProgressiveDifficulty || isBoss) return 1;
  RoomManager* rooms = RoomManager::Instance(match.runtime());
  if (!rooms) return 1;
  int room = rooms->currentRoomIndex.Get();
  return room > 2 ? std::pow(perRoom, static_cast<float>(room - 2)) : 1.f;
}
}  // namespace

float MatchManager::EnemyHpFactor(bool isBoss) const {
  return RoomFactor(*this, HpDifficultyModifierPerRoom, isBoss);
}

float MatchManager::EnemyDamageFactor(bool isBoss) const {
  return RoomFactor(*this, DamageDifficultyModifierPerRoom, isBoss);
}

}  // namespace tamo
