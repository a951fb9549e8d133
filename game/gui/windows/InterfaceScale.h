#pragma once

#include "engine/scene/Component.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo::UGUI {

// The player's interface size (the stored "UiScale", 0.75 to 1.5) over the layout's own
// scale, on every screen canvas of the GUI manager. Each canvas keeps its authored scaling;
// the player's factor multiplies it, live. Sits on the GUI's root, which applies the stored
// size when it starts.
class InterfaceScale : public engine::Behaviour {
 public:
  // The stored size, within its range (an absent or damaged value reads as 1).
  static float Stored(engine::Runtime& runtime);
  // Stores the size (clamped into its range), saves it and applies it.
  static void Set(engine::Runtime& runtime, float scale);
  // Puts the stored size on the GUI manager's canvases; nothing without a manager.
  static void Apply(engine::Runtime& runtime);

  void Start() override;
};

}  // namespace tamo::UGUI
