#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/net/NetworkMethods.h"
#include "game/player/Skill.h"

namespace tamo::engine {
class ComponentTypes;
class NetworkConnection;
class Runtime;
}  // namespace tamo::engine

namespace tamo {

// The group's shared skills: one network object in the match scene. Every device keeps
// its own copy of the acquired list; the server changes it and mirrors each change to the
// clients with RpcAddSkill / RpcRemoveSkill. A device that joins later starts from an
// empty list.
//
// Each player object reads the list into its own cache (SkillCache) when it refreshes.
class SkillManager : public engine::NetworkBehaviour {
 public:
  // The device's manager (the first one created and still alive), or null: of the runtime
  // stepping on this thread, or of the given one.
  static SkillManager* Instance();
  static SkillManager* Instance(engine::Runtime& runtime);

  // Every offerable skill, in authored order (the order the network's indices refer to).
  // Filled from SkillsRecord when the manager is created, unless already set.
  std::vector<std::shared_ptr<Skill>> Skills;
  // The skills the players own, each record at most once; its CurrentLevel is the owned
  // level.
  std::vector<std::shared_ptr<Skill>> AcquiredSkills;
  // Authored: the record file the offerable skills come from; empty leaves Skills as set
  // in code.
  engine::AssetRef SkillsRecord{"records/skills"};

  // On every client (the host's own included): acquire Skills[index], unless this device
  // is the server or the index is negative.
  engine::ClientRpc<int> RpcAddSkill{this, "RpcAddSkill", &SkillManager::OnRpcAddSkill};
  // On every client: unless this device is the server, lower the first acquired record
  // whose ObjectName is `name`.
  engine::ClientRpc<std::string> RpcRemoveSkill{this, "RpcRemoveSkill", &SkillManager::OnRpcRemoveSkill};
  // To one client: acquire Skills[index], as RpcAddSkill does.
  engine::TargetRpc<int> TargetRpcAddSkill{this, "TargetRpcAddSkill", &SkillManager::OnRpcAddSkill};

  // Empties the acquired list and zeroes every record's level, then CmdReset does the
  // same once more. Both are local to this device; nothing is sent.
  void Reset();
  void CmdReset();

  // One random offer: a record below its maximum level, drawn from the device's random
  // source; the first record after 500 rejected draws; null without records.
  std::shared_ptr<Skill> GetRandomSkill();
  // The three offers of a level-up, drawn as the skill window presents them: a first random
  // offer, then two more each screened against the types already offered (500 tries, then
  // one unscreened draw). Positions in Skills; fewer than three without records.
  std::vector<int> DrawOffer();

  // --- the skill choice of a level-up ---------------------------------------------
  // The server draws each level-up's offer and keeps it for the levelling player (by
  // identity, so a rejoin finds it) until that player's pick; a pick that was not offered,
  // or comes without a level-up, is refused.
  void OpenOffer(const std::string& playerId, std::vector<int> offer);
  // The player's oldest offer still waiting for its pick, or null.
  const std::vector<int>* OpenOfferOf(const std::string& playerId) const;
  // Takes the pick from the oldest of the player's open offers that holds Skills[index]:
  // false, and nothing taken, when none does.
  bool TakePick(const std::string& playerId, int index);
  // On the levelling player's own device: the offer the server drew, in display order.
  std::vector<std::shared_ptr<Skill>> OfferedSkills;
  void ReceiveOffer(const std::vector<int>& offer);

  // Position in Skills of the first record with that Name, or -1.
  int GetSkillIndex(std::string_view name) const;
  // Position in Skills of that very record, or -1.
  int GetSkillIndex(const Skill& skill) const;
  int GetSkillIndex(const std::shared_ptr<Skill>& skill) const;

  // Server: acquire Skills[index] here and on every client. A negative index (a name no
  // record has) does nothing; an index past the end of the list is refused with an error.
  void AddSkill(int index);
  // Server: lower the first acquired record with that Name by one level (taking it out at
  // level 1) here and on every client. A name no acquired record has is ignored.
  void RemoveSkill(const std::string& name);
  // Every device: one level more of that record. HealJuice heals this device's own player
  // and is never listed; any other type is listed once. Reports "SKILL_ACQUIRED".
  void AcquireSkill(const std::shared_ptr<Skill>& skill);
  // Server: gives a remote client the group's acquired skills, one level at a time. Its
  // player's start has just emptied its list; without this a device that joins mid-match
  // would play without the skills the group already holds.
  void SendAcquiredTo(engine::NetworkConnection& connection);

  // What the acquired skills add up to (sums in list order, 32-bit floats).
  bool HasPierce() const;
  bool HasRicochet() const;
  bool HasFreeze() const;
  bool HasAdrenaline() const;
  bool HasSecondWind() const;
  float GetDamageBoni() const;
  float GetAttackSpeedBoni() const;
  float GetBurnBoni() const;
  float GetMaxHPBoni() const;
  float GetHealBoni() const;
  float GetXpBoni() const;
  float GetLeechBoni() const;
  float GetHeadshotBoni() const;
  int GetDiagonalBulletsCount() const;

  // The last acquired record of that type in list order, or null.
  std::shared_ptr<Skill> FindAcquired(Skill::Type type) const;

  void Awake() override;

 private:
  void OnRpcAddSkill(int index);
  void OnRpcRemoveSkill(std::string name);
  // Lowers the first acquired record matching by Name or by ObjectName; whether one was
  // found.
  bool LowerAcquired(std::string_view name, bool byObjectName);
  // Every player object of this device refreshes its skill cache.
  void RefreshPlayers();
  bool HasType(Skill::Type type) const;
  // 1 + the sum of Amount x level / 100 over the acquired records of that type.
  float SumPercent(Skill::Type type) const;
  void ZeroLevels();
  void LoadSkills();
  // The record the server named by its index, or null (logged when the index is past this
  // device's list).
  std::shared_ptr<Skill> SentSkill(std::string_view what, int index);
  // The second and third offer: a candidate screened against the offers so far.
  std::shared_ptr<Skill> DrawScreened(const std::vector<std::shared_ptr<Skill>>& offered);

  std::map<std::string, std::deque<std::vector<int>>> _openOffers;
};

// Names the manager for content: "SkillManager" with the authored field "SkillsRecord".
void RegisterSkillComponents(engine::ComponentTypes& types);

}  // namespace tamo
