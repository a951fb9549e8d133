// roomgen: generates the room scenes of a plan with their baked navmeshes ("generate"),
// and draws the room list record from the room scenes of a content folder ("list").
#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/common/TextFiles.h"
#include "tools/roomgen/RoomFiles.h"
#include "tools/roomgen/RoomListAuthoring.h"
#include "tools/roomgen/RoomPlan.h"
#include "tools/roomgen/RoomScene.h"

namespace {

using namespace tamo::roomgen;

// Templates named on the command line come on top of the plan's own.
int Generate(const std::string& planFile, const std::string& content, const EnemySet& extra) {
  std::string text, error;
  if (!tamo::tools::ReadText(planFile, text, error)) {
    std::cerr << "roomgen: " << error << "\n";
    return 1;
  }
  // Parsing without exceptions gives a discarded value for bad input, which the next check turns
  // into a message.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  PlanFile file;
  // The discarded test comes first, so ReadPlanFile sees only parsed JSON and `error` is filled
  // whenever its text is printed.
  if (json.is_discarded() || !ReadPlanFile(json, file, error)) {
    std::cerr << "roomgen: " << planFile << ": " << (json.is_discarded() ? "not valid JSON" : error) << "\n";
    return 1;
  }
  // Works on a copy, in which enemies add up while boss and spawner are replaced. A plan with
  // enemy A and `--enemy B` fills rooms from A and B; the plan's extras stay as they are.
  EnemySet templates = file.templates;
  templates.enemies.insert(templates.enemies.end(), extra.enemies.begin(), extra.enemies.end());
  if (!extra.boss.empty()) templates.boss = extra.boss;
  if (!extra.spawner.empty()) templates.spawner = extra.spawner;
  for (const RoomPlan& plan : file.rooms) {
    WrittenRoom written;
    // The first failure ends the run, and nothing here takes back the rooms written before it.
    if (!WriteRoom(plan, templates, content, written, error)) {
      std::cerr << "roomgen: " << error << "\n";
      return 1;
    }
    std::cerr << "roomgen: " << plan.name << ": " << written.polygons << " polygons, " << written.enemies
              << " enemies, " << written.spawners << " swarm spawn points\n";
  }
  std::cerr << "roomgen: " << file.rooms.size() << " rooms written to " << content << "\n";
  return 0;
}

// Messages go to standard error, so standard output carries nothing but the record and can be
// piped into a file.
int List(const std::string& content, const std::string& output) {
  RoomListScan scan;
  std::string error;
  if (!ScanRoomScenes(content, scan, error)) {
    std::cerr << "roomgen: " << error << "\n";
    return 1;
  }
  // The key must be the one RoomListRecord uses, because OnePerLine looks it up by name.
  const std::string record = OnePerLine(RoomListRecord(scan), "slots");
  if (output.empty()) {
    std::cout << record;
  } else if (!tamo::tools::WriteText(output, record, error)) {
    std::cerr << "roomgen: " << error << "\n";
    return 1;
  }
  std::size_t rooms = 0;
  // A slot counts once however many alternatives it has: one slot with a single room and one with
  // two make 2 slots and 3 rooms.
  for (const auto& slot : scan.slots) rooms += slot.size();
  std::cerr << "roomgen: " << scan.slots.size() << " slots, " << rooms << " rooms"
            << (output.empty() ? "" : " -> " + output) << "\n";
  return 0;
}

}  // namespace

// Exit codes are 0 for success or a help request, 1 when the chosen command fails and 2 for a
// faulty command line.
int main(int argc, char** argv) {
  CLI::App cli{"Generates room scenes and the room list drawn from them.", "roomgen"};
  // Exactly one subcommand must be given, which is why the last line can take "not generate" to
  // mean "list".
  cli.require_subcommand(1);

  CLI::App* generate = cli.add_subcommand("generate", "Writes every room of a plan: scene and baked navmesh");
  // The options write into these variables during parsing, so they must outlive it. Both
  // subcommands share `content` and its default.
  std::string plan, content = "content";
  // Starts out empty, and Generate takes an empty boss or spawner to mean that the option was not
  // given.
  EnemySet templates;
  generate->add_option("plan", plan, "Room plan (JSON): {\"templates\": {...}, \"rooms\": [...]}")
      ->required();
  generate->add_option("--content", content, "Content folder to write scenes/ and navmesh/ into")
      ->capture_default_str();
  generate->add_option("--enemy", templates.enemies, "Also place this enemy template (repeat)");
  generate->add_option("--boss", templates.boss, "The boss room's boss template, instead of the plan's");
  generate->add_option("--spawner", templates.spawner,
                       "The swarm spawn point template, instead of the plan's");

  CLI::App* list = cli.add_subcommand("list", "Writes the room list record from the room scenes");
  std::string output;
  list->add_option("--content", content, "Content folder whose scenes/ holds the rooms")
      ->capture_default_str();
  list->add_option("-o,--output", output, "Where to write the record (default: standard output)");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Prints the help text or the error and returns the library's own code; its various error
    // codes are folded into 2.
    const int code = cli.exit(error, std::cout, std::cerr);
    return code == 0 ? 0 : 2;
  }
  return generate->parsed() ? Generate(plan, content, templates) : List(content, output);
}
