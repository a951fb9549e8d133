#pragma once

// What a device's player HUD and GUI and the match's popups were asked to show, so tests
// can check what a player would have seen on each device.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "game/gui/GuiPort.h"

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
    GuiPort& port = GuiPort::Of(runtime);
    port.hud.owner = owner;
    port.hud.hpChanged = [this](float max, float health) { hpChanges.emplace_back(max, health); };
    port.hud.updateXp = [this](float, float cur, float, int) { xp.push_back(cur); };
    port.hud.setMaxLevel = [this] { ++maxLevelCalls; };
    port.gui.owner = owner;
    port.gui.openWindow = [this](const std::string& header, bool) { windows.push_back(header); };
    port.gui.openPopup = [this](const std::string& header) { windows.push_back("popup:" + header); };
  }
};

}  // namespace tamo::gametest
