// The player's server commands, client broadcasts and targeted calls.
#include <cmath>
#include <string>

#include "engine/core/LogSink.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/prefs/ProfileSecret.h"
#include "game/core/Debug.h"
#include "game/gui/GuiPort.h"
#include "game/match/MatchManager.h"
#include "game/match/TamoNetworkManager.h"
#include "game/player/PlayerController.h"
#include "game/player/SkillManager.h"

namespace tamo {

using State = PlayerController::State;

namespace {
// The one shared skill a player's own device spends: its respawn after dying.
constexpr const char* SecondWindName = "Second Wind";
}  // namespace

void PlayerController::CmdSetStateServer(State value) {
  // A value outside the enumeration would reach every copy as the nearest bound (WIN,
  // which freezes the player); it can only come from a faulty or hostile client.
  if (value < State::IDLE || value > State::WIN) {
    RefuseCommand("CmdSetState refused for " + Describe() + ": no state " +
                  std::to_string(static_cast<int>(value)));
    return;
  }
  OnStateChanged(value);
}

void PlayerController::CmdHealServer(float amount) {
  if (!std::isfinite(amount)) return;
  // Healing never brings a dead player back: that is the respawn's job, which also puts
  // the player back among the active ones.
  if (isDead()) return;
  const float old = _Health.Get();
  _Health = std::min(_MaxHp, old + HealBoni * amount);
  if (_Health.Get() != old) ApplyHealthChange(old, _Health.Get());
}

void PlayerController::CmdProveIdentityServer(std::string secret) {
  MatchManager* match = MatchManager::Instance(runtime());
  if (!match) return;  // no match, no records to guard
  if (_identityProof || secret.size() != engine::ProfileSecretSize) {
    RefuseCommand("CmdProveIdentity refused for " + Describe() +
                  (_identityProof ? ": its proof is already given" : ": not a profile secret"));
    return;
  }
  _identityProof = match->IdentityProof(secret);
}

void PlayerController::CmdSetPlayerIdServer(std::string playerId) {
  if (playerId.empty()) {
    RefuseCommand("CmdSetPlayerId: an empty player id was refused for " + Describe());
    return;
  }
  // A client's claim comes once per player object and with its profile's proof: a later or
  // unproven claim would take over another player's record and place in the match.
  const bool remote = IsRunningRemoteCommand();
  if (remote && !playerID.Get().empty()) {
    RefuseCommand("CmdSetPlayerId refused for " + Describe() + ": its identity is already set");
    return;
  }
  MatchManager* match = MatchManager::Instance(runtime());
  if (match && remote && !_identityProof) {
    RefuseIdentity(playerId, "no proof of identity was given");
    return;
  }
  // The server's own claim without a proof keeps the identity from any client: none can
  // match a proof made from a secret nobody has.
  if (!_identityProof && match)
    _identityProof = match->IdentityProof(engine::RandomBytes(engine::ProfileSecretSize));
  if (match && !match->AdmitIdentity(playerId, *_identityProof)) {
    RefuseIdentity(playerId, "another profile holds this identity in the match");
    return;
  }
  playerID = playerId;
  if (match) match->AddPlayerController(this);
  // A rejoin whose skill choice was still open gets it back.
  if (match) ResendOpenOffer(match->GetPlayerData(playerId).MatchLevel);
  // A player who joins mid-match plays with the group's skills: its device learns them
  // (its own start has just emptied its list) and the server's copy reads them.
  SkillManager* skills = SkillManager::Instance(runtime());
  if (skills && !skills->AcquiredSkills.empty()) {
    if (engine::NetworkConnection* connection = ConnectionToClient()) skills->SendAcquiredTo(*connection);
    CheckSkills();
  }
}

void PlayerController::CmdUpdateKillsServer(std::string id, int value) {
  MatchManager* match = MatchManager::Instance(runtime());
  // The server's own call is the kill reset of a restarting match.
  if (!IsRunningRemoteCommand()) {
    if (match) match->UpdateKills(id, value, 0);
    return;
  }
  // Kills are credited by the server's hits and reset by the server alone. What a player
  // object's start sends is a request to see its own record: all zeros for a newcomer, its
  // progress for a rejoin.
  if (id != playerID.Get() || value != 0) {
    RefuseCommand("CmdUpdateKills refused for " + Describe() + ": only its own count may be reset");
    return;
  }
  if (match) match->RefreshPlayerProgress(id);
}

void PlayerController::RefuseIdentity(const std::string& playerId, const std::string& why) {
  RefuseCommand("CmdSetPlayerId refused for " + Describe() + ": " + why, playerId);
  engine::NetworkConnection* connection = ConnectionToClient();
  if (!connection || connection->IsLocal()) return;
  TargetRpcIdentityRefused("The host refused your player identity: " + why + ".");
  // Reliable messages sent before the connection closes still reach the client.
  if (engine::NetworkSession* session = Session()) session->Server().Disconnect(*connection);
}

void PlayerController::TargetRpcIdentityRefusedClient(std::string reason) {
  Debug::LogError(runtime(), reason);
  GuiPort::Of(runtime()).ShowMessage("basicmessage", reason, TamoNetworkManager::DisconnectMessageSeconds);
}

void PlayerController::CmdResetReadyStateServer() {
  if (MatchManager* match = MatchManager::Instance(runtime())) match->SetPlayerNotReadyState(this, false);
}

void PlayerController::CmdCheckReviveServer() {
  // The owner's device took the revive path: no Second Wind is coming from it.
  _secondWindExpected = false;
  if (MatchManager* match = MatchManager::Instance(runtime())) match->CheckRevive(playerID.Get());
}

void PlayerController::CmdDeclineReviveServer() {
  if (!_reviveOffered) {
    RefuseCommand("CmdDeclineRevive refused for " + Describe() + ": no revive offer is open");
    return;
  }
  _reviveOffered = false;
  if (MatchManager* match = MatchManager::Instance(runtime())) match->CheckMatchEndConditions();
}

void PlayerController::CmdPauseServer(bool value) {
  if (MatchManager* match = MatchManager::Instance(runtime())) match->StartPause(value);
}

void PlayerController::CmdTakeDamageServer(float damage) {
  if (!std::isfinite(damage) || damage < 0) return;  // damage never heals
  if (MatchManager::ceaseFire(runtime())) return;
  const float old = _Health.Get();
  _Health = std::max(0.f, old - damage);
  // The server's copy reacts here, with the old health in view, on the host and on a
  // dedicated server alike; the hook leaves the server's own assignments to this step.
  if (_Health.Get() != old) ApplyHealthChange(old, _Health.Get());
}

void PlayerController::CmdLevelupServer(int curLevel) {
  // Level-ups are the server's to grant; a client announcing its own would open a skill
  // choice nobody earned.
  if (IsRunningRemoteCommand()) {
    RefuseCommand("CmdLevelup refused for " + Describe() + ": level " + std::to_string(curLevel) +
                  " was not granted by the server");
    return;
  }
  LevelUp(curLevel);
}

void PlayerController::LevelUp(int curLevel) {
  if (!IsServer()) return;
  if (SkillManager* skills = SkillManager::Instance(runtime())) {
    skills->OpenOffer(playerID.Get(), skills->DrawOffer());
    SendOpenOffer(*skills);
  }
  RpcLevelUp(curLevel);
}

void PlayerController::SendOpenOffer(const SkillManager& skills) {
  const std::vector<int>* offer = skills.OpenOfferOf(playerID.Get());
  if (!offer || !ConnectionToClient()) return;
  auto slot = [offer](size_t i) { return i < offer->size() ? (*offer)[i] : -1; };
  TargetRpcSkillOffer(slot(0), slot(1), slot(2));
}

void PlayerController::ResendOpenOffer(int curLevel) {
  SkillManager* skills = SkillManager::Instance(runtime());
  if (!skills || !skills->OpenOfferOf(playerID.Get())) return;
  SendOpenOffer(*skills);
  RpcLevelUp(curLevel);
}

void PlayerController::CmdCheckPlayerLevelUpConditionsServer() {
  if (MatchManager* match = MatchManager::Instance(runtime())) match->checkLevelUps(playerID.Get());
}

void PlayerController::CmdAddSkillServer(std::string s) {
  SkillManager* manager = SkillManager::Instance(runtime());
  if (!manager) return;
  const int index = manager->GetSkillIndex(s);
  // A client's pick must answer a choice the server opened for it; the server's own calls
  // (the host's skill window, server code) add what they name.
  const bool answered = manager->TakePick(playerID.Get(), index);
  if (IsRunningRemoteCommand() && !answered)
    return RefuseCommand(
        "CmdAddSkill refused for " + Describe() + ": not in an open skill offer of this player", s);
  manager->AddSkill(index);
  CheckSkills();
  RpcCheckSkills();
}

void PlayerController::CmdRemoveSkillServer(std::string skillname) {
  // The only removal a player asks for is the Second Wind it spent while down.
  if (skillname != SecondWindName || !isDead()) {
    RefuseCommand("CmdRemoveSkill refused for " + Describe(), skillname);
    return;
  }
  if (SkillManager* manager = SkillManager::Instance(runtime())) manager->RemoveSkill(skillname);
}

void PlayerController::CmdRespawnServer(bool sendToStart) {
  // The owner's device has respawned its player; the server's copy follows only for a
  // player that is down and entitled to it (Second Wind owned, or its revive offered).
  if (!isDead()) return;
  SkillManager* skills = SkillManager::Instance(runtime());
  bool secondWind = skills && skills->HasSecondWind();
  if (!secondWind && !_reviveOffered) {
    if (_secondWindExpected) {
      // Its device spent a Second Wind that another player's death used up in the same
      // moment: this player takes the revive path instead of a comeback that never comes.
      _secondWindExpected = false;
      if (MatchManager* match = MatchManager::Instance(runtime())) match->CheckRevive(playerID.Get());
      return;
    }
    RefuseCommand("CmdRespawn refused for " + Describe() + ": no Second Wind and no revive offered");
    return;
  }
  Respawn(sendToStart);
}

// Experience is each player's own: the HUD shows the local player's, as its kill count.
void PlayerController::RpcUpdateXpClient(float prev, float cur, float next, int curlvl) {
  if (!IsLocalPlayer()) return;
  GuiPort::Of(runtime()).UpdateXP(prev, cur, next, curlvl);
}

void PlayerController::RpcSetMaxLevelClient() {
  if (!IsLocalPlayer()) return;
  GuiPort::Of(runtime()).SetMaxLevel();
}

void PlayerController::RpcOpenWindowClient(std::string windowHeader) {
  GuiPort::Of(runtime()).OpenWindow(windowHeader, true);
}

void PlayerController::RpcLevelUpClient(int lvl) {
  level = lvl;
  // The choice is the levelling player's: only its own device opens the window, or every
  // device would pick a shared skill for one level-up.
  if (!IsLocalPlayer()) return;
  GuiPort::Of(runtime()).OpenWindow("SkillSelectionWindow", true);
}

void PlayerController::RpcCheckSkillsClient() { CheckSkills(); }

void PlayerController::TargetRpcTeleportToPositionClient(engine::Vector3 target) {
  if (engine::NavMeshAgent* agent = navMeshAgent.Get()) agent->SetEnabled(false);
  engine::RoutineOptions options;
  options.boundTo = &Owner();
  runtime().Routines().Start(TeleportRoutine(target), options);
}

engine::Routine PlayerController::TeleportRoutine(engine::Vector3 target) {
  co_await engine::Seconds(0.1);
  GetTransform().SetPosition(target);
  if (engine::NavMeshAgent* agent = navMeshAgent.Get()) {
    agent->SetNextPosition(target);
    agent->SetEnabled(true);
  }
  // Reported with or without an agent: the room change waits for every player's ready.
  CmdResetReadyState();
}

void PlayerController::TargetRpcSkillOfferClient(int first, int second, int third) {
  if (SkillManager* skills = SkillManager::Instance(runtime())) skills->ReceiveOffer({first, second, third});
}

void PlayerController::TargetRpcMoveToPositionClient(engine::Vector3 target) {
  engine::Ref<PlayerController> self(this);
  _forcedMove.SetDestination(&Owner(), false, target, [self] {
    if (PlayerController* player = self.Get()) player->CmdResetReadyState();
  });
}

}  // namespace tamo
