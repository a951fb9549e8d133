#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "game/player/Skill.h"

namespace tamo::engine {
class ContentLoader;
}

namespace tamo {

// The skill records of one file:
//   {"skills": [{"ObjectName": "SecondWind", "Name": "Second Wind", "SkillType": "SecondWind",
//                "Amount": 0, "MaxLevel": 2, ...}, ...]}
// Fields go under their member names; "Name" and "SkillType" are required, "ObjectName"
// defaults to "Name", and both names are unique within a file. CurrentLevel is run-time
// state and cannot be authored. Every error names the file and the JSON path.
class SkillRecords {
 public:
  static constexpr std::string_view DefaultAddress = "records/skills";

  // Checks and reads a parsed record file into fresh records (levels 0).
  static bool FromJson(const nlohmann::json& record, const std::string& file,
                       std::vector<std::shared_ptr<Skill>>& out, std::string& error);
  // Loads fresh records from content; also checks that Icon and Template name existing
  // content.
  static bool Load(engine::ContentLoader& content, const std::string& address,
                   std::vector<std::shared_ptr<Skill>>& out, std::string& error);
};

}  // namespace tamo
