#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/player/Skill.h"
#include "game/player/SkillManager.h"

namespace tamo::skilltest {

inline std::shared_ptr<Skill> MakeSkill(std::string name, Skill::Type type, float amount = 0,
                                        int maxLevel = 3, std::string objectName = {}) {
  auto skill = std::make_shared<Skill>();
  skill->ObjectName = objectName.empty() ? name : std::move(objectName);
  skill->Name = std::move(name);
  skill->SkillType = type;
  skill->Amount = amount;
  skill->MaxLevel = maxLevel;
  return skill;
}

// A manager whose offerable skills are set in code before it wakes (no record file).
inline SkillManager* MakeManager(engine::Runtime& runtime, std::vector<std::shared_ptr<Skill>> skills,
                                 std::string name = "SkillManager") {
  runtime.BeginConstruction();
  SkillManager* manager = runtime.CreateObject(std::move(name))->AddComponent<SkillManager>();
  manager->SkillsRecord = {};
  manager->Skills = std::move(skills);
  runtime.EndConstruction();
  return manager;
}

// The content folder of the game, as shipped.
inline std::string GameContentRoot() { return std::string(TAMO_SOURCE_DIR) + "/content"; }

}  // namespace tamo::skilltest
