// The shipped HUD's bars, markers and reticle are drawn in the colours the colour-blind
// palette replaces: a colour it does not name would stay as it is for those players.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace tamo {
namespace {

nlohmann::json Read(const std::string& path) {
  std::ifstream in(std::string(TAMO_SOURCE_DIR) + "/content/" + path);
  EXPECT_TRUE(in) << path;
  return nlohmann::json::parse(in, nullptr, false);
}

// "#RRGGBB" of "#RRGGBBAA".
std::string Rgb(const std::string& colour) { return colour.substr(0, 7); }

// Every image colour in a template's tree that is not a grey backdrop, with where it is.
void CollectColours(const nlohmann::json& node, const std::string& path,
                    std::vector<std::pair<std::string, std::string>>& out) {
  const std::string here = path + "/" + node.value("name", std::string());
  for (const nlohmann::json& component : node.value("components", nlohmann::json::array()))
    for (const char* field : {"color", "ForegroundColor", "BarForegroundColor", "BarColor"})
      if (component.contains(field) && component[field].is_string()) out.emplace_back(here, component[field]);
  for (const nlohmann::json& child : node.value("children", nlohmann::json::array()))
    CollectColours(child, here, out);
}

TEST(HudColours, EveryBarMarkerAndReticleColourIsOneTheColourBlindPaletteReplaces) {
  std::set<std::string> swapped;
  const nlohmann::json palette = Read("art/palette.json");
  for (const nlohmann::json& pair : palette["ui"]) swapped.insert(pair[0].get<std::string>());
  ASSERT_FALSE(swapped.empty());

  const std::set<std::string> neutral{"#1A1A1A", "#101828", "#FFFFFF", "#000000"};
  for (const char* path : {"ui/hud/HUD.json", "ui/hud/HealthBar.json", "ui/hud/TargetIndicator.json",
                           "templates/Reticle.json", "templates/Player.json", "templates/Enemy_Grunt.json"}) {
    std::vector<std::pair<std::string, std::string>> colours;
    CollectColours(Read(path)["root"], path, colours);
    for (const auto& [where, colour] : colours) {
      if (neutral.count(Rgb(colour))) continue;
      EXPECT_TRUE(swapped.count(Rgb(colour))) << where << " is drawn in " << colour;
    }
  }
}

}  // namespace
}  // namespace tamo
