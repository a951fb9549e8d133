#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class Runtime;
class Transform;
}  // namespace tamo::engine

namespace tamo {

// Where the player character's news goes on a device: the HUD, the GUI manager and the
// camera fill in their part when they are created (each naming the object whose life
// bounds the calls) and the player calls what is there. A part that is not bound, or
// whose owner is gone, is skipped without a message, as for any missing singleton. One
// per device (a runtime service).
struct PlayerUiSink {
  struct Hud {
    engine::ObjectRef owner;
    std::function<void(float maxHp, float health)> HPChanged;
    std::function<void(float prev, float cur, float next, int curlvl)> UpdateXP;
    std::function<void()> SetMaxLevel;
    // The touch stick hides the HUD's content while a finger is on it.
    std::function<void()> HideContent;
    std::function<void()> ShowContent;
  };
  struct Gui {
    engine::ObjectRef owner;
    std::function<void(const std::string& header, bool addToHistory)> OpenWindow;
  };
  struct Camera {
    engine::ObjectRef owner;
    std::function<void(engine::Transform& target)> Follow;
  };

  Hud hud;
  Gui gui;
  Camera camera;

  static PlayerUiSink& Of(engine::Runtime& runtime);

  bool HasHud() const { return hud.owner.IsAlive(); }
  bool HasGui() const { return gui.owner.IsAlive() && gui.OpenWindow; }
  bool HasCamera() const { return camera.owner.IsAlive() && camera.Follow; }
};

// The in-world health bar shown with a character: what it shows, kept here so that a
// view (the HUD's bar) can draw it. A player without one skips the bar's steps.
class PlayerHealthBar : public engine::Component {
 public:
  bool ShowText = true;
  engine::Color ForegroundColor = engine::Color::Green();
  engine::Color BackgroundColor = engine::Color::Black();
  float current = 0;
  float max = 0;

  void UpdateVisuals(float currentValue, float maxValue) {
    current = currentValue;
    max = maxValue;
  }
  // The share of the bar that is filled, 0..1.
  float Fill() const { return max > 0 ? std::clamp(current / max, 0.f, 1.f) : 0.f; }
};

}  // namespace tamo
