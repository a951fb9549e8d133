#pragma once

#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class ComponentTypes;
class Image;
class Runtime;
}  // namespace tamo::engine

namespace tamo {

// The floating touch stick on the controls canvas. It turns a touch into a direction and
// tells the player character whether it is moving, aiming or auto-shooting; the two
// subclasses below decide the latter differently. The controller enabled last is the
// device's active one.
//
// Pointer positions arrive already converted into local points of the touch area
// (ImgRayCollider's rectangle); the GUI layer owns that conversion.
class StickControllerBase : public engine::Behaviour {
 public:
  engine::Ref<engine::Image> ImgRayCollider;
  engine::Ref<engine::Image> ImgJoystick;
  engine::Ref<engine::Image> ImgBg;
  bool IsDown = false;
  float horizontalSens = 3;
  float verticalSens = 3;
  // The factor the character applies to its speed; reset to 1 on every drag.
  float distanceMultiplier = 1;
  float _dragDistance = 0;
  float minMovementValueThreshold = 0;
  engine::Vector2 startPosition;
  // x is the horizontal axis, z the vertical one; y is not an axis (7 at rest).
  engine::Vector3 _inputVector;
  // The direction is the start point minus the finger.
  bool invert = true;
  // The knob's offset from the background's centre, in local units.
  engine::Vector2 knobPosition;
  // Width of the stick background in local units; sets the knob's travel.
  float backgroundWidth = 200;

  // The device's active controller (the last one enabled), or null.
  static StickControllerBase* Instance();
  static StickControllerBase* Instance(engine::Runtime& runtime);

  virtual bool isPaused() const { return !IsDown; }
  virtual bool isMoving() const { return IsDown; }
  virtual bool isAiming() const { return false; }
  virtual bool isAutoShooting() const { return IsDown; }
  virtual engine::Vector3 InputVector() const { return _inputVector; }
  virtual void Init();
  virtual float Horizontal() const { return _inputVector.x; }
  virtual float Vertical() const { return _inputVector.z; }

  // A finger touched the area at `localPoint` (converted successfully).
  virtual void OnPointerDown(engine::Vector2 localPoint);
  // The finger moved by `pointerDelta` (screen units) and is now at `localPoint`; a
  // conversion that failed passes `converted` false.
  virtual void OnDrag(engine::Vector2 localPoint, engine::Vector2 pointerDelta, bool converted = true);
  virtual void OnPointerUp();

  void OnEnable() override;

 private:
  friend void RegisterStickControllerComponents(engine::ComponentTypes& types);
};

// Runs and fires while the stick is down; does neither while it is up.
class SingleStick : public StickControllerBase {};

// Hold to move, release to shoot.
class SingleAimMoveStickController : public StickControllerBase {
 public:
  float _touchDownTime = 0;
  float manualAimDelay = 0.5f;

  bool isPaused() const override { return false; }
  bool isAutoShooting() const override { return !IsDown; }
  void OnPointerDown(engine::Vector2 localPoint) override;
};

// Names the stick components for content ("StickControllerBase", "SingleStick",
// "SingleAimMoveStickController") with their authored fields.
void RegisterStickControllerComponents(engine::ComponentTypes& types);

}  // namespace tamo
