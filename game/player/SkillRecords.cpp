/*
 * Turns a skills record into Skill objects, from JSON already parsed or through the content
 * loader. Both entry points build a parse context and then take the same path: ReadSkills walks
 * the list, ReadSkill fills and checks one item, and two sets of names reject duplicates. The
 * caller's vector is replaced only when the entire list passes, and the error string is written
 * only on failure.
 */
#include "game/player/SkillRecords.h"

#include <set>
#include <utility>

#include "engine/content/ContentLoader.h"
#include "engine/content/RecordReader.h"

namespace tamo {

namespace {

std::vector<std::pair<std::string, Skill::Type>> TypeNameTable() {
  std::vector<std::pair<std::string, Skill::Type>> names;
  // The names come from SkillTypeName, so a type listed by AllSkillTypes can be read here without
  // a second table to keep in step.
  for (Skill::Type type : AllSkillTypes()) names.emplace_back(std::string(SkillTypeName(type)), type);
  return names;
}

// Built per read: a handful of entries, and no state shared between devices.
engine::RecordReader<Skill> Reader() {
  engine::RecordReader<Skill> r;
  // A trailing true marks a required field. CurrentLevel has no entry because ReadSkill rejects it
  // before this reader runs.
  r.Field("ObjectName", &Skill::ObjectName)
      .Field("Name", &Skill::Name, true)
      .Field("Icon", &Skill::Icon)
      .Field("Description", &Skill::Description)
      .Field("Template", &Skill::Template)
      .Enum("SkillType", &Skill::SkillType, TypeNameTable(), true)
      .Field("Amount", &Skill::Amount)
      .Field("IsPercentage", &Skill::IsPercentage)
      .Field("Chance", &Skill::Chance)
      .Field("MaxLevel", &Skill::MaxLevel);
  return r;
}

bool ReadSkill(const engine::RecordReader<Skill>& reader, const nlohmann::json& item,
               engine::ParseContext& ctx, const std::string& path, Skill& skill) {
  // Tested before the general read so that this key gets its own message. An item that isn't an
  // object is left for reader.Read to judge.
  if (item.is_object() && item.contains("CurrentLevel"))
    return ctx.Fail(engine::ChildPath(path, "CurrentLevel"),
                    "the level is run-time state and cannot be authored");
  if (!reader.Read(item, ctx, path, skill)) return false;
  if (skill.Name.empty()) return ctx.Fail(engine::ChildPath(path, "Name"), "must not be empty");
  // Must come before the SecondWind check, which compares both names, and before the duplicate
  // check in ReadSkills: a skill named "Dash" without an ObjectName also claims the object name
  // "Dash".
  if (skill.ObjectName.empty()) skill.ObjectName = skill.Name;
  // Zero is accepted for all three numbers; -1 is not.
  if (!engine::RequireAtLeast(ctx, path, "MaxLevel", skill.MaxLevel, 0)) return false;
  if (!engine::RequireAtLeast(ctx, path, "Amount", skill.Amount, 0)) return false;
  if (!engine::RequireAtLeast(ctx, path, "Chance", skill.Chance, 0)) return false;
  if (skill.SkillType == Skill::Type::SecondWind &&
      (skill.Name != Skill::SecondWindName || skill.ObjectName != Skill::SecondWindName))
    // Spending a second wind removes a level by this name; any other would never go.
    return ctx.Fail(path, "a SecondWind record must be named \"" + std::string(Skill::SecondWindName) + "\"");
  skill.CurrentLevel = 0;
  return true;
}

bool ReadSkills(const nlohmann::json& record, engine::ParseContext& ctx,
                std::vector<std::shared_ptr<Skill>>& out) {
  // Filled apart from out, so a failure at the third item leaves the caller's list as it was.
  std::vector<std::shared_ptr<Skill>> skills;
  std::set<std::string, std::less<>> names, objectNames;
  const engine::RecordReader<Skill> reader = Reader();
  bool ok =
      engine::ReadRecordList(record, ctx, "skills", [&](const nlohmann::json& item, const std::string& path) {
        auto skill = std::make_shared<Skill>();
        if (!ReadSkill(reader, item, ctx, path, *skill)) return false;
        // Names are the network's keys: two records of one name could never be told apart.
        if (!names.insert(skill->Name).second)
          return ctx.Fail(engine::ChildPath(path, "Name"),
                          "another skill is already named '" + skill->Name + "'");
        if (!objectNames.insert(skill->ObjectName).second)
          return ctx.Fail(engine::ChildPath(path, "ObjectName"),
                          "another skill already has the object name '" + skill->ObjectName + "'");
        skills.push_back(std::move(skill));
        return true;
      });
  if (!ok) return false;
  // A valid but empty list also gets here and leaves out empty.
  out = std::move(skills);
  return true;
}

}  // namespace

bool SkillRecords::FromJson(const nlohmann::json& record, const std::string& file,
                            std::vector<std::shared_ptr<Skill>>& out, std::string& error) {
  // A null loader means addresses are checked for form but not for existence, so no content is
  // needed.
  engine::ParseContext ctx = engine::RecordContext(file, nullptr);
  if (ReadSkills(record, ctx, out)) return true;
  error = ctx.Error();
  return false;
}

bool SkillRecords::Load(engine::ContentLoader& content, const std::string& address,
                        std::vector<std::shared_ptr<Skill>>& out, std::string& error) {
  const nlohmann::json* record = content.LoadRecord(address);
  if (!record) {
    error = content.LastError();
    return false;
  }
  // Errors are labelled with the resolved relative path, and passing the loader turns on the
  // existence check.
  engine::ParseContext ctx = engine::RecordContext(engine::RecordFile(content, address), &content);
  if (ReadSkills(*record, ctx, out)) return true;
  error = ctx.Error();
  return false;
}

}  // namespace tamo
