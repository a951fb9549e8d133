#pragma once

#include <functional>
#include <string>

#include "engine/core/Object.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// What the match's broadcasts show on a device: the HUD's kill count and the GUI's
// popups. The HUD and GUI managers fill this in when they are created; until then, or
// once the owner object is gone, the step is skipped without a message. One per device
// (a runtime service).
struct MatchHud {
  engine::ObjectRef hud;  // the HUD manager; its step runs while it lives
  std::function<void(int kills)> showKills;
  engine::ObjectRef gui;  // the GUI manager
  std::function<void(const std::string& header)> openPopup;

  static MatchHud& Of(engine::Runtime& runtime);
  void ShowKills(int kills) const {
    if (hud.IsAlive() && showKills) showKills(kills);
  }
  void OpenPopup(const std::string& header) const {
    if (gui.IsAlive() && openPopup) openPopup(header);
  }
};

}  // namespace tamo
