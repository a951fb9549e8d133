#include "game/player/SkillManager.h"

#include <algorithm>

#include "engine/content/ContentLoader.h"
#include "engine/core/DeviceInstance.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkConnection.h"
#include "game/analytics/AnalyticsGate.h"
#include "game/core/Debug.h"
#include "game/player/PlayerController.h"
#include "game/player/SkillRecords.h"

namespace tamo {

using engine::Runtime;

namespace {

constexpr int MaxOfferDraws = 500;

}  // namespace

void RegisterSkillComponents(engine::ComponentTypes& types) {
  types.Register<SkillManager>("SkillManager").Field("SkillsRecord", &SkillManager::SkillsRecord);
}

SkillManager* SkillManager::Instance() { return engine::DeviceInstance<SkillManager>::Get(); }

SkillManager* SkillManager::Instance(Runtime& runtime) {
  return engine::DeviceInstance<SkillManager>::Get(runtime);
}

void SkillManager::Awake() {
  // The first manager stays the device's; a later one only takes over once it is gone.
  if (!Instance(runtime())) engine::DeviceInstance<SkillManager>::Set(runtime(), this);
  if (Skills.empty()) LoadSkills();
  ZeroLevels();
}

void SkillManager::LoadSkills() {
  if (!SkillsRecord.IsSet()) return;
  std::string error;
  std::vector<std::shared_ptr<Skill>> loaded;
  if (!SkillRecords::Load(runtime().Content(), SkillsRecord.address, loaded, error)) {
    Debug::LogError(runtime(), "SkillManager could not load its skills: " + error, this);
    return;
  }
  Skills = std::move(loaded);
}

void SkillManager::ZeroLevels() {
  for (const auto& skill : Skills)
    if (skill) skill->CurrentLevel = 0;
  for (const auto& skill : AcquiredSkills)
    if (skill) skill->CurrentLevel = 0;
}

void SkillManager::Reset() {
  ZeroLevels();
  AcquiredSkills.clear();
  CmdReset();
}

void SkillManager::CmdReset() {
  // Kept as its own step for callers that reset this way; it is local, like Reset.
  ZeroLevels();
  AcquiredSkills.clear();
}

std::shared_ptr<Skill> SkillManager::GetRandomSkill() {
  if (Skills.empty()) return nullptr;
  const int count = static_cast<int>(Skills.size());
  engine::Random& random = runtime().Rng();
  for (int draw = 0; draw < MaxOfferDraws; ++draw) {
    const std::shared_ptr<Skill>& skill = Skills[static_cast<size_t>(random.Range(0, count))];
    if (skill && skill->CurrentLevel < skill->MaxLevel) return skill;
  }
  // Everything is maxed (or nearly so): the offer still has to show something.
  return Skills.front();
}

std::vector<int> SkillManager::DrawOffer() {
  std::vector<std::shared_ptr<Skill>> offered;
  if (std::shared_ptr<Skill> first = GetRandomSkill()) offered.push_back(first);
  if (!offered.empty()) {
    for (int slot = 1; slot < 3; ++slot)
      if (std::shared_ptr<Skill> next = DrawScreened(offered)) offered.push_back(next);
  }
  std::vector<int> indices;
  for (const auto& skill : offered) indices.push_back(GetSkillIndex(skill));
  return indices;
}

std::shared_ptr<Skill> SkillManager::DrawScreened(const std::vector<std::shared_ptr<Skill>>& offered) {
  std::shared_ptr<Skill> candidate;
  for (int draw = 0; draw < MaxOfferDraws && !candidate; ++draw) {
    candidate = GetRandomSkill();
    for (const auto& skill : offered) {
      // A type already on offer is drawn again; a candidate screened out by an earlier offer
      // falls back on the catalogue's first skill when a later offer is looked at.
      if (!candidate)
        candidate = Skills.front();
      else if (skill && candidate->SkillType == skill->SkillType)
        candidate = nullptr;
    }
  }
  return candidate ? candidate : GetRandomSkill();
}

void SkillManager::OpenOffer(const std::string& playerId, std::vector<int> offer) {
  _openOffers[playerId].push_back(std::move(offer));
}

const std::vector<int>* SkillManager::OpenOfferOf(const std::string& playerId) const {
  auto found = _openOffers.find(playerId);
  return found == _openOffers.end() || found->second.empty() ? nullptr : &found->second.front();
}

bool SkillManager::TakePick(const std::string& playerId, int index) {
  auto found = _openOffers.find(playerId);
  if (found == _openOffers.end() || index < 0) return false;
  // Normally one choice is open at a time; should two be, the device shows the newer one,
  // so a pick may answer any of them, and answers exactly one.
  std::deque<std::vector<int>>& offers = found->second;
  auto answered = std::find_if(offers.begin(), offers.end(), [index](const std::vector<int>& offer) {
    return std::find(offer.begin(), offer.end(), index) != offer.end();
  });
  if (answered == offers.end()) return false;
  offers.erase(answered);
  if (offers.empty()) _openOffers.erase(found);
  return true;
}

void SkillManager::ReceiveOffer(const std::vector<int>& offer) {
  OfferedSkills.clear();
  for (int index : offer)
    if (std::shared_ptr<Skill> skill = SentSkill("Skill offer", index))
      OfferedSkills.push_back(std::move(skill));
}

std::shared_ptr<Skill> SkillManager::SentSkill(std::string_view what, int index) {
  if (index < 0) return nullptr;
  if (static_cast<size_t>(index) >= Skills.size()) {
    // The server's list is longer than ours: its content differs from this device's.
    Debug::LogError(runtime(),
                    std::string(what) + ": no skill at index " + std::to_string(index) + " of " +
                        std::to_string(Skills.size()) + " on this device",
                    this);
    return nullptr;
  }
  return Skills[static_cast<size_t>(index)];
}

int SkillManager::GetSkillIndex(std::string_view name) const {
  for (size_t i = 0; i < Skills.size(); ++i)
    if (Skills[i] && Skills[i]->Name == name) return static_cast<int>(i);
  return -1;
}

int SkillManager::GetSkillIndex(const Skill& skill) const {
  for (size_t i = 0; i < Skills.size(); ++i)
    if (Skills[i].get() == &skill) return static_cast<int>(i);
  return -1;
}

int SkillManager::GetSkillIndex(const std::shared_ptr<Skill>& skill) const {
  return skill ? GetSkillIndex(*skill) : -1;
}

void SkillManager::AddSkill(int index) {
  if (index < 0) return;
  if (static_cast<size_t>(index) >= Skills.size()) {
    Debug::LogError(runtime(),
                    "SkillManager.AddSkill: no skill at index " + std::to_string(index) + " of " +
                        std::to_string(Skills.size()),
                    this);
    return;
  }
  AcquireSkill(Skills[static_cast<size_t>(index)]);
  RefreshPlayers();
  if (IsServer()) RpcAddSkill(index);
}

void SkillManager::OnRpcAddSkill(int index) {
  if (IsServer()) return;
  std::shared_ptr<Skill> skill = SentSkill("RpcAddSkill", index);
  if (!skill) return;
  AcquireSkill(skill);
  RefreshPlayers();
}

void SkillManager::AcquireSkill(const std::shared_ptr<Skill>& skill) {
  if (!skill) return;
  Runtime::Scope scope(runtime());
  if (skill->SkillType == Skill::Type::HealJuice) {
    // Every device heals its own player once, so each player in the match is healed
    // exactly once; a device without a player of its own only counts the level.
    if (PlayerController* player = PlayerController::Instance(runtime()))
      player->CmdHeal(player->_MaxHp * (skill->Amount / 100.f));
  } else if (std::find(AcquiredSkills.begin(), AcquiredSkills.end(), skill) == AcquiredSkills.end()) {
    AcquiredSkills.push_back(skill);
  }
  ++skill->CurrentLevel;
  Analytics::SendEvent("SKILL_ACQUIRED", "Skill", skill->Name, "Level", std::to_string(skill->CurrentLevel));
}

void SkillManager::SendAcquiredTo(engine::NetworkConnection& connection) {
  if (!IsServer() || connection.IsLocal()) return;  // the host's own client shares this list
  for (const auto& skill : AcquiredSkills) {
    int index = GetSkillIndex(skill);
    if (index < 0) continue;
    for (int level = 0; level < skill->CurrentLevel; ++level) TargetRpcAddSkill.To(connection, index);
  }
}

void SkillManager::RemoveSkill(const std::string& name) {
  if (!LowerAcquired(name, false)) return;
  RefreshPlayers();
  if (IsServer()) RpcRemoveSkill(name);
}

void SkillManager::OnRpcRemoveSkill(std::string name) {
  if (IsServer()) return;
  if (LowerAcquired(name, true)) RefreshPlayers();
}

void SkillManager::RefreshPlayers() {
  // The skills are the group's: every player object on this device reads the change now,
  // not only the one that chose it (another player's spent Second Wind, a group bonus).
  Runtime::Scope scope(runtime());
  for (PlayerController* player : runtime().FindObjectsOfType<PlayerController>()) player->CheckSkills();
}

bool SkillManager::LowerAcquired(std::string_view name, bool byObjectName) {
  auto found =
      std::find_if(AcquiredSkills.begin(), AcquiredSkills.end(), [&](const std::shared_ptr<Skill>& skill) {
        return skill && (byObjectName ? skill->ObjectName : skill->Name) == name;
      });
  if (found == AcquiredSkills.end()) return false;
  std::shared_ptr<Skill> skill = *found;
  if (skill->CurrentLevel <= 1) AcquiredSkills.erase(found);
  // Never below zero: a level-0 record in the list (set in code) still just leaves it.
  skill->CurrentLevel = std::max(0, skill->CurrentLevel - 1);
  return true;
}

std::shared_ptr<Skill> SkillManager::FindAcquired(Skill::Type type) const {
  for (auto it = AcquiredSkills.rbegin(); it != AcquiredSkills.rend(); ++it)
    if (*it && (*it)->SkillType == type) return *it;
  return nullptr;
}

bool SkillManager::HasType(Skill::Type type) const { return FindAcquired(type) != nullptr; }

float SkillManager::SumPercent(Skill::Type type) const {
  float total = 1;
  for (const auto& skill : AcquiredSkills)
    if (skill && skill->SkillType == type)
      total += skill->Amount * static_cast<float>(skill->CurrentLevel) / 100.f;
  return total;
}

bool SkillManager::HasPierce() const { return HasType(Skill::Type::PiercingShot); }
bool SkillManager::HasRicochet() const { return HasType(Skill::Type::RubberBullet); }
bool SkillManager::HasFreeze() const { return HasType(Skill::Type::Cryo); }
bool SkillManager::HasAdrenaline() const { return HasType(Skill::Type::AdrenalineRush); }
bool SkillManager::HasSecondWind() const { return HasType(Skill::Type::SecondWind); }

float SkillManager::GetDamageBoni() const { return SumPercent(Skill::Type::AttackUp); }
float SkillManager::GetAttackSpeedBoni() const { return SumPercent(Skill::Type::AttackSpeedUp); }
float SkillManager::GetMaxHPBoni() const { return SumPercent(Skill::Type::MaxHealthUp); }
float SkillManager::GetXpBoni() const { return SumPercent(Skill::Type::Brainiac); }
float SkillManager::GetHealBoni() const { return SumPercent(Skill::Type::MetabolismUp); }

float SkillManager::GetLeechBoni() const {
  // Each record counts 1 plus its share, so a single record at level 1 of 20 gives 1.2.
  float total = 0;
  for (const auto& skill : AcquiredSkills)
    if (skill && skill->SkillType == Skill::Type::Vampirism)
      total += skill->Amount * static_cast<float>(skill->CurrentLevel) / 100.f + 1.f;
  return total;
}

float SkillManager::GetHeadshotBoni() const {
  std::shared_ptr<Skill> last = FindAcquired(Skill::Type::Headshot);
  return last ? last->Amount * static_cast<float>(last->CurrentLevel) / 100.f + 1.f : 0.f;
}

float SkillManager::GetBurnBoni() const {
  float total = 0;
  for (const auto& skill : AcquiredSkills)
    if (skill && skill->SkillType == Skill::Type::Blaze)
      total += skill->Amount * static_cast<float>(skill->CurrentLevel);
  return total;
}

int SkillManager::GetDiagonalBulletsCount() const {
  int total = 0;
  for (const auto& skill : AcquiredSkills)
    if (skill && skill->SkillType == Skill::Type::DiagonalFire) total += 2 * skill->CurrentLevel;
  return total;
}

}  // namespace tamo
