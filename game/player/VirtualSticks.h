#pragma once

#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"

namespace tamo::engine {
class ComponentTypes;
class Image;
class Runtime;
}  // namespace tamo::engine

namespace tamo {

// Two fixed on-screen sticks kept beside the floating one: nothing in the game reads them
// yet. Each keeps one instance per device; a second one destroys its own object.
// Both read the finger inside the stick background: its local point divided by its size,
// doubled, is the stick's value (x, 0, y), never longer than 1.

// What both share: the background, the knob, the value, and the pointer's three events.
class FixedStick : public engine::Behaviour,
                   public engine::PointerDownHandler,
                   public engine::DragHandler,
                   public engine::PointerUpHandler {
 public:
  engine::Ref<engine::Image> ImgBg;
  engine::Ref<engine::Image> ImgJoystick;
  engine::Vector3 _inputVector;

 protected:
  // Reads the finger at `screenPoint` into the value and places the knob; false (and
  // nothing changed) without a background to read it in.
  bool ReadFinger(engine::Vector2 screenPoint);
  void AnchorKnob(engine::Vector2 position);
};

// A stick that falls back to the keyboard and the gamepad on an axis it leaves at 0.
class VirtualJoystick : public FixedStick {
 public:
  // How far a gamepad's stick must lean before it counts, as for the floating stick.
  float gamepadDeadZone = 0.2f;

  static VirtualJoystick* Instance(engine::Runtime& runtime);

  // The stick's x, or the keyboard's / gamepad's horizontal axis when the stick's is 0.
  float Horizontal() const;
  float Vertical() const;

  void OnPointerDown(engine::PointerEvent& event) override;
  void OnDrag(engine::PointerEvent& event) override;
  void OnPointerUp(engine::PointerEvent& event) override;

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Vector2 PlatformAxes() const;
};

// An aiming stick: down while a finger is on it, at rest (0, 7, 0) otherwise.
class VirtualAimStick : public FixedStick {
 public:
  bool IsDown = false;

  static VirtualAimStick* Instance(engine::Runtime& runtime);

  float Horizontal() const { return _inputVector.x; }
  float Vertical() const { return _inputVector.z; }

  void OnPointerDown(engine::PointerEvent& event) override;
  void OnDrag(engine::PointerEvent& event) override;
  void OnPointerUp(engine::PointerEvent& event) override;

  void Awake() override;
  void OnDestroy() override;
};

// Names them for content ("VirtualJoystick", "VirtualAimStick") with their authored fields.
void RegisterVirtualStickComponents(engine::ComponentTypes& types);

}  // namespace tamo
