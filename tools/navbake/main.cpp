// navbake: reads a room description (floor rectangles and wall boxes, JSON) and writes the
// baked navigation mesh as a navmesh record for NavMeshData, or as bare base64 text.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavRoomBake.h"

namespace {

namespace fs = std::filesystem;
using tamo::engine::NavMeshBuildResult;

constexpr std::uintmax_t kMaxRoomFileBytes = 16u << 20;

bool ReadText(const fs::path& file, std::string& text, std::string& error) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) {
    error = file.string() + ": cannot read (" + ec.message() + ")";
    return false;
  }
  if (size > kMaxRoomFileBytes) {
    error = file.string() + ": larger than 16 MiB, not a room description";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (!in && !in.eof()) {
    error = file.string() + ": read failed";
    return false;
  }
  text = buffer.str();
  return true;
}

// Written beside the target and renamed over it, so a failed run never leaves half a record.
bool WriteText(const fs::path& file, const std::string& text, std::string& error) {
  fs::path temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      error = temporary.string() + ": cannot write";
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, file, ec);
  if (ec) {
    error = file.string() + ": cannot replace (" + ec.message() + ")";
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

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
