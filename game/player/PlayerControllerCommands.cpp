// The player's server commands, client broadcasts and targeted calls.
#include <cmath>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/net/NetworkConnection.h"
#include "game/match/MatchManager.h"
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
  _Health = std::min(_MaxHp, _Health.Get() + HealBoni * amount);
}

void PlayerController::CmdSetPlayerIdServer(std::string playerId) {
  if (playerId.empty()) {
    RefuseCommand("CmdSetPlayerId: an empty player id was refused for " + Describe());
    return;
  }
  playerID = playerId;
  if (MatchManager* match = MatchManager::Instance(runtime())) match->AddPlayerController(this);
  // A player who joins mid-match plays with the group's skills: its device learns them
  // (its own start has just emptied its list) and the server's copy reads them.
  SkillManager* skills = SkillManager::Instance(runtime());
  if (skills && !skills->AcquiredSkills.empty()) {
    if (engine::NetworkConnection* connection = ConnectionToClient()) skills->SendAcquiredTo(*connection);
    CheckSkills();
  }
}

void PlayerController::CmdUpdateKillsServer(std::string id, int value) {
  // A player may only reset its own kill count; kills are credited by the server's hits.
  if (id != playerID.Get() || value != 0) {
    RefuseCommand("CmdUpdateKills refused for " + Describe() + ": only its own count may be reset");
    return;
  }
  if (MatchManager* match = MatchManager::Instance(runtime())) match->UpdateKills(id, value, 0);
}

void PlayerController::CmdResetReadyStateServer() {
  if (MatchManager* match = MatchManager::Instance(runtime())) match->SetPlayerNotReadyState(this, false);
}

void PlayerController::CmdCheckReviveServer() {
  MatchManager* match = MatchManager::Instance(runtime());
  if (!match) return;
  bool hadRevive = match->GetPlayerData(this).hasRevive;
  match->CheckRevive(playerID.Get());
  if (hadRevive && !match->GetPlayerData(this).hasRevive) _reviveOffered = true;
}

void PlayerController::CmdPauseServer(bool value) {
  if (MatchManager* match = MatchManager::Instance(runtime())) match->StartPause(value);
}

void PlayerController::CmdTakeDamageServer(float damage) {
  if (!std::isfinite(damage) || damage < 0) return;  // damage never heals
  if (MatchManager::ceaseFire(runtime())) return;
  const float old = _Health.Get();
  const int hookRuns = _healthHookRuns;
  _Health = old - damage;
  if (_Health.Get() < 0) _Health = 0.f;
  // Where the hook ran (the host's own client sees the object) the change has been
  // handled; elsewhere the server's copy reacts here, with the old health in view.
  if (_Health.Get() != old && _healthHookRuns == hookRuns) ApplyHealthChange(old, _Health.Get());
}

void PlayerController::CmdLevelupServer(int curLevel) { RpcLevelUp(curLevel); }

void PlayerController::CmdCheckPlayerLevelUpConditionsServer() {
  if (MatchManager* match = MatchManager::Instance(runtime())) match->checkLevelUps(playerID.Get());
}

void PlayerController::CmdAddSkillServer(std::string s) {
  SkillManager* manager = SkillManager::Instance(runtime());
  if (!manager) return;
  int index = manager->GetSkillIndex(s);
  // A name no record has would still have every client check its skills.
  if (index < 0) return RefuseCommand("CmdAddSkill refused for " + Describe() + ": no skill", s);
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

void PlayerController::CmdFireServer(engine::Vector3, engine::Quaternion, int) {
  // Slot of the bullet spawn (targeting and shooting are built on top of this class).
}

void PlayerController::CmdRespawnServer(bool sendToStart) {
  // The owner's device has respawned its player; the server's copy follows only for a
  // player that is down and entitled to it (Second Wind owned, or its revive offered).
  if (!isDead()) return;
  SkillManager* skills = SkillManager::Instance(runtime());
  bool secondWind = skills && skills->HasSecondWind();
  if (!secondWind && !_reviveOffered) {
    RefuseCommand("CmdRespawn refused for " + Describe() + ": no Second Wind and no revive offered");
    return;
  }
  if (!secondWind) _reviveOffered = false;
  Respawn(sendToStart);
}

// Experience is each player's own: the HUD shows the local player's, as its kill count.
void PlayerController::RpcUpdateXpClient(float prev, float cur, float next, int curlvl) {
  if (!IsLocalPlayer()) return;
  PlayerUiSink& ui = PlayerUiSink::Of(runtime());
  if (ui.HasHud() && ui.hud.UpdateXP) ui.hud.UpdateXP(prev, cur, next, curlvl);
}

void PlayerController::RpcSetMaxLevelClient() {
  if (!IsLocalPlayer()) return;
  PlayerUiSink& ui = PlayerUiSink::Of(runtime());
  if (ui.HasHud() && ui.hud.SetMaxLevel) ui.hud.SetMaxLevel();
}

void PlayerController::RpcOpenWindowClient(std::string windowHeader) {
  PlayerUiSink& ui = PlayerUiSink::Of(runtime());
  if (ui.HasGui()) ui.gui.OpenWindow(windowHeader, true);
}

void PlayerController::RpcLevelUpClient(int lvl) {
  level = lvl;
  PlayerUiSink& ui = PlayerUiSink::Of(runtime());
  if (ui.HasGui()) ui.gui.OpenWindow("SkillSelectionWindow", true);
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

void PlayerController::TargetRpcMoveToPositionClient(engine::Vector3 target) {
  engine::Ref<PlayerController> self(this);
  _forcedMove.SetDestination(&Owner(), false, target, [self] {
    if (PlayerController* player = self.Get()) player->CmdResetReadyState();
  });
}

}  // namespace tamo
