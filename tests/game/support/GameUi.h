#pragma once

// What a device's player HUD and GUI and the match's popups were asked to show, so tests
// can check what a player would have seen on each device.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "game/match/MatchManagerHud.h"
#include "game/player/PlayerControllerUi.h"

namespace tamo::gametest {

struct UiRecord {
  std::vector<std::pair<float, float>> hpChanges;  // (max, health)
  std::vector<float> xp;                           // the current experience of each update
  std::vector<std::string> windows;                // windows by header, popups as "popup:<header>"
  int maxLevelCalls = 0;

  int Count(const std::string& window) const {
    return static_cast<int>(std::count(windows.begin(), windows.end(), window));
  }

  // Points the device's player HUD and GUI and the match's GUI at `owner` and records what
  // they are asked to do. The record must outlive the device's frames.
  void Bind(engine::Runtime& runtime, engine::SceneObject* owner) {
    PlayerUiSink& sink = PlayerUiSink::Of(runtime);
    sink.hud.owner = owner;
    sink.hud.HPChanged = [this](float max, float health) { hpChanges.emplace_back(max, health); };
    sink.hud.UpdateXP = [this](float, float cur, float, int) { xp.push_back(cur); };
    sink.hud.SetMaxLevel = [this] { ++maxLevelCalls; };
    sink.gui.owner = owner;
    sink.gui.OpenWindow = [this](const std::string& header, bool) { windows.push_back(header); };
    MatchHud& hud = MatchHud::Of(runtime);
    hud.gui = owner;
    hud.openPopup = [this](const std::string& header) { windows.push_back("popup:" + header); };
  }
};

}  // namespace tamo::gametest
