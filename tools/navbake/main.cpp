// navbake: reads a room description (floor rectangles and wall boxes, JSON) and writes the
// baked navigation mesh as a navmesh record for NavMeshData, or as bare base64 text.
#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavRoomBake.h"
#include "tools/common/TextFiles.h"

namespace {

using tamo::engine::NavMeshBuildResult;
using tamo::tools::ReadText;
using tamo::tools::WriteText;

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Bakes a room's navigation mesh from its floor rectangles and wall boxes.", "navbake"};
  std::string input;
  std::string output;
  bool base64 = false;
  cli.add_option("room", input, "Room description (JSON)")->required();
  cli.add_option("-o,--output", output, "Where to write the result (default: standard output)");
  cli.add_flag("--base64", base64, "Write the bare base64 blob instead of a navmesh record");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = cli.exit(error, std::cout, std::cerr);
    return code == 0 ? 0 : 2;
  }

  std::string text, error;
  if (!ReadText(input, text, error)) {
    std::cerr << "navbake: " << error << "\n";
    return 1;
  }
  const nlohmann::json room = nlohmann::json::parse(text, nullptr, false);
  if (room.is_discarded()) {
    std::cerr << "navbake: " << input << ": not valid JSON\n";
    return 1;
  }
  const NavMeshBuildResult baked = tamo::engine::BakeNavRoom(room);
  if (!baked.Ok()) {
    std::cerr << "navbake: " << input << ": " << baked.error << "\n";
    return 1;
  }
  // What the game will do with it, before anyone ships it.
  if (!tamo::engine::NavMesh::Load(baked.blob.bytes, error)) {
    std::cerr << "navbake: " << input << ": the baked mesh does not load back: " << error << "\n";
    return 1;
  }
  const std::string result = base64 ? tamo::engine::ToBase64(baked.blob.bytes) + "\n"
                                    : tamo::engine::NavMeshRecord(baked).dump(2) + "\n";
  if (output.empty()) {
    std::cout << result;
  } else if (!WriteText(output, result, error)) {
    std::cerr << "navbake: " << error << "\n";
    return 1;
  }
  std::cerr << "navbake: " << baked.polygonCount << " polygons, " << baked.blob.bytes.size()
            << " bytes, loads back" << (output.empty() ? "" : " -> " + output) << "\n";
  return 0;
}
