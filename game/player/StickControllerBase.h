#pragma once

#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"

namespace tamo::engine {
class ComponentTypes;
class Image;
class RectTransform;
class Runtime;
}  // namespace tamo::engine

namespace tamo {

// The floating touch stick on the controls canvas. It turns a touch into a direction and
// tells the player character whether it is moving, aiming or auto-shooting; the two
// subclasses below decide the latter differently. The controller enabled last is the
// device's active one.
//
// Pointers come through the UI's events on the touch area (ImgRayCollider): the first
// finger down owns the stick until it lifts, and other fingers are ignored meanwhile, so a
// second touch never makes the stick jump. While no finger is on it, WASD, the arrow keys
// and a gamepad's left stick steer it instead, giving the same state and axes (a desktop
// has no touch screen). They point the way a finger would drag on the screen, so `invert`
// treats them as it treats a finger.
class StickControllerBase : public engine::Behaviour,
                            public engine::PointerDownHandler,
                            public engine::DragHandler,
                            public engine::PointerUpHandler {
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
  // Width of the stick background in local units, when ImgBg has no rectangle to say it.
  float backgroundWidth = 200;
  // How far a gamepad's stick must lean (0 to 1) before it steers: worn sticks drift.
  float gamepadDeadZone = 0.2f;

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

  // The UI's pointer events on the touch area. Only the finger that owns the stick counts.
  void OnPointerDown(engine::PointerEvent& event) override;
  void OnDrag(engine::PointerEvent& event) override;
  void OnPointerUp(engine::PointerEvent& event) override;

  // The steps behind those events, on points already converted into the touch area's
  // local units. A finger touched the area at `localPoint`:
  virtual void OnPointerDown(engine::Vector2 localPoint);
  // The finger moved by `pointerDelta` (screen units) and is now at `localPoint`; a
  // conversion that failed passes `converted` false.
  virtual void OnDrag(engine::Vector2 localPoint, engine::Vector2 pointerDelta, bool converted = true);
  virtual void OnPointerUp();

  // Whether the keyboard or a gamepad is steering the stick now (no finger is on it).
  bool SteeredByKeys() const { return _steeredByKeys; }
  // The pointer that owns the stick, or none.
  bool HasFinger() const { return _finger != NoFinger; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend void RegisterStickControllerComponents(engine::ComponentTypes& types);
  static constexpr int NoFinger = -2;  // the mouse is -1, touches count from 0

  // The rectangle touches are converted into: the touch area's, else the stick's own.
  const engine::RectTransform* TouchArea() const;
  bool ToLocal(engine::Vector2 screenPoint, engine::Vector2& local) const;
  void Steer(engine::Vector2 d);
  void PlaceKnob(engine::Vector2 d);
  // Reads the keyboard and the gamepad once a frame, before any behaviour's update.
  void PollKeys();

  int _finger = NoFinger;
  bool _steeredByKeys = false;
  int _pollHook = -1;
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
  using StickControllerBase::OnPointerDown;
  void OnPointerDown(engine::Vector2 localPoint) override;
};

// Names the stick components for content ("StickControllerBase", "SingleStick",
// "SingleAimMoveStickController") with their authored fields.
void RegisterStickControllerComponents(engine::ComponentTypes& types);

}  // namespace tamo
