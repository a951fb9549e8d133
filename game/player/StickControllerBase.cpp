/*
 * Turns touches, keys or a gamepad into one direction vector and an IsDown flag that the rest of
 * the game can query. Pointer events are filtered by the owning finger, converted to local units
 * and passed to virtual steps, which set the vector through Steer and move the images through
 * PlaceKnob. A frame hook polls the keyboard and gamepad, and gives way while a finger owns the
 * stick. Both routes share _inputVector, IsDown and _dragDistance, so each resets them when its
 * input ends.
 */
#include "game/player/StickControllerBase.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ComponentTypes.h"
#include "engine/core/DeviceInstance.h"
#include "engine/core/Runtime.h"
#include "engine/platform/InputState.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/gui/GuiPort.h"
#include "game/settings/SettingsManager.h"

namespace tamo {

using engine::PointerEvent;
using engine::Runtime;
using engine::Vector2;
using engine::Vector3;

namespace {

// The stick's value at rest: y plays no part in either axis.
constexpr Vector3 RestInput{0, 7, 0};

// The images are optional: Show, RectOf and Anchor do nothing when a reference is empty, so a
// stick without artwork still steers.
void Show(const engine::Ref<engine::Image>& image, bool visible) {
  if (engine::Image* img = image.Get()) img->enabled = visible;
}

engine::RectTransform* RectOf(const engine::Ref<engine::Image>& image) {
  engine::Image* img = image.Get();
  return img ? img->Owner().GetComponent<engine::RectTransform>() : nullptr;
}

void Anchor(const engine::Ref<engine::Image>& image, Vector2 position) {
  if (engine::RectTransform* rect = RectOf(image)) rect->anchoredPosition = position;
}

}  // namespace

StickControllerBase* StickControllerBase::Instance() {
  return engine::DeviceInstance<StickControllerBase>::Get();
}

StickControllerBase* StickControllerBase::Instance(Runtime& runtime) {
  return engine::DeviceInstance<StickControllerBase>::Get(runtime);
}

void StickControllerBase::OnEnable() {
  engine::DeviceInstance<StickControllerBase>::Set(runtime(), this);
  Init();
  // The guard keeps a repeated enable from adding a second hook, which would poll twice a frame
  // and leave one that OnDisable can't remove.
  if (_pollHook < 0) {
    // The hook holds a Ref and looks the stick up on each call instead of keeping a bare this
    // pointer.
    engine::Ref<StickControllerBase> self(this);
    _pollHook = runtime().AddFrameHook(engine::FramePhase::PlatformEvents, [self] {
      if (StickControllerBase* stick = self.Get()) stick->PollKeys();
    });
  }
}

void StickControllerBase::OnDisable() {
  if (_pollHook >= 0) runtime().RemoveFrameHook(_pollHook);
  _pollHook = -1;
}

void StickControllerBase::Init() {
  // Until the settings are loaded, the sensitivities already on the component stay in force.
  if (SettingsManager* settings = SettingsManager::Instance(runtime()); settings && settings->IsLoaded) {
    horizontalSens = settings->Input_HorizontalSensitivity;
    verticalSens = settings->Input_VerticalSensitivity;
  }
  _inputVector = Vector3{};
}

// --- pointer events ---------------------------------------------------------------

const engine::RectTransform* StickControllerBase::TouchArea() const {
  // Local points are relative to this rectangle, so a press and its later drags must use the same
  // one for their difference to mean anything.
  if (const engine::RectTransform* area = RectOf(ImgRayCollider)) return area;
  return Owner().GetComponent<engine::RectTransform>();
}

bool StickControllerBase::ToLocal(Vector2 screenPoint, Vector2& local) const {
  const engine::RectTransform* area = TouchArea();
  if (!area) return false;
  local = area->ScreenToLocal(screenPoint);
  return true;
}

void StickControllerBase::OnPointerDown(PointerEvent& event) {
  if (HasFinger()) return;  // the first finger keeps the stick
  _finger = event.pointerId;
  _steeredByKeys = false;  // a touch takes over from the keys
  Vector2 local;
  // The call is virtual, so a subclass can add to the press, as SingleAimMoveStickController does
  // with its timestamp.
  if (ToLocal(event.position, local)) return OnPointerDown(local);
  // Without a touch area the stick still goes down, at rest, with nothing shown.
  OnDrag(local, event.delta, false);
  IsDown = true;
  GuiPort::Of(runtime()).HideHudContent();
}

void StickControllerBase::OnDrag(PointerEvent& event) {
  if (event.pointerId != _finger) return;
  Vector2 local;
  // The result is passed on instead of returning early, because a drag without movement puts the
  // stick at rest even when the point can't be converted.
  const bool converted = ToLocal(event.position, local);
  OnDrag(local, event.delta, converted);
}

void StickControllerBase::OnPointerUp(PointerEvent& event) {
  if (event.pointerId != _finger) return;
  // Ownership is released first, so the keys may steer again from the next poll.
  _finger = NoFinger;
  OnPointerUp();
}

// --- the stick's steps --------------------------------------------------------------

void StickControllerBase::OnPointerDown(Vector2 localPoint) {
  // A press carries no movement: this only puts the stick at rest.
  OnDrag(localPoint, Vector2{}, true);
  IsDown = true;
  Show(ImgBg, true);
  Anchor(ImgBg, localPoint);
  Show(ImgJoystick, true);
  knobPosition = Vector2{};
  Anchor(ImgJoystick, knobPosition);
  Show(ImgRayCollider, true);
  startPosition = localPoint;
  GuiPort::Of(runtime()).HideHudContent();
}

void StickControllerBase::OnDrag(Vector2 localPoint, Vector2 pointerDelta, bool converted) {
  // An event without movement means rest, wherever the finger is. The press relies on this by
  // passing a zero delta, which also returns before the old startPosition can be used.
  if (pointerDelta.x == 0 && pointerDelta.y == 0) {
    _inputVector = RestInput;
    return;
  }
  if (!converted) return;
  Vector2 d{localPoint.x - startPosition.x, localPoint.y - startPosition.y};
  // The flip applies to the value and the knob alike. With a start of (100, 100) and a finger at
  // (130, 100), d is (30, 0) and becomes (-30, 0).
  if (invert) d = -d;
  Steer(d);
  PlaceKnob(d);
}

void StickControllerBase::Steer(Vector2 d) {
  // Measured before sensitivity is applied, so it is in local units for a finger and is the plain
  // length of the direction for keys.
  _dragDistance = d.Magnitude();
  distanceMultiplier = 1;
  Vector3 input{d.x * horizontalSens, 0, d.y * verticalSens};
  // Only longer vectors are shortened. At sensitivity 3, d = (0.1, 0) gives x = 0.3, while d =
  // (10, 0) gives 30 and is cut to 1.
  if (input.Magnitude() > 1) input = input.Normalized();
  _inputVector = input;
}

void StickControllerBase::PlaceKnob(Vector2 d) {
  // The knob stays within the background's rim.
  const engine::RectTransform* bg = RectOf(ImgBg);
  const float width = bg ? bg->Size().x : backgroundWidth;
  // A background 200 wide allows 80 units of travel, so d = (0, 160) puts the knob at (0, 80).
  // Below a width of 40 the clamp keeps the travel from going negative, which would throw the knob
  // to the opposite side.
  const float travel = std::max(0.f, width * 0.5f - 20);
  const float length = d.Magnitude();
  knobPosition = length > travel && length > 0 ? Vector2{d.x / length * travel, d.y / length * travel} : d;
  Anchor(ImgJoystick, knobPosition);
}

void StickControllerBase::OnPointerUp() {
  IsDown = false;
  _inputVector = RestInput;
  // RestInput's y is used as a position here, so the images come to rest at (0, 7) and not at the
  // origin.
  knobPosition = Vector2{_inputVector.x, _inputVector.y};
  Anchor(ImgJoystick, knobPosition);
  Anchor(ImgBg, knobPosition);
  Anchor(ImgRayCollider, knobPosition);
  // The knob and background are hidden, but the touch area stays enabled to receive the next
  // press.
  Show(ImgJoystick, false);
  Show(ImgBg, false);
  _dragDistance = 0;
  GuiPort::Of(runtime()).ShowHudContent();
}

// --- keyboard and gamepad -----------------------------------------------------------

void StickControllerBase::PollKeys() {
  if (HasFinger()) return;
  const engine::InputState& input = engine::Input(runtime());
  Vector2 d = input.KeyboardDirection();
  // The gamepad is read only when the keyboard gives nothing on both axes; the two are not mixed.
  if (d.x == 0 && d.y == 0) d = input.GamepadDirection(gamepadDeadZone);
  if (d.x == 0 && d.y == 0) {
    // An idle poll must leave the state alone; only the poll that follows a key or gamepad release
    // resets it.
    if (!_steeredByKeys) return;
    // Let go: the stick rests as after a release. Nothing was hidden, so nothing is shown.
    _steeredByKeys = false;
    IsDown = false;
    _inputVector = RestInput;
    _dragDistance = 0;
    return;
  }
  // Keys point where the character goes; `invert` is about reading a finger's drag.
  _steeredByKeys = true;
  IsDown = true;
  Steer(d);
}

void SingleAimMoveStickController::OnPointerDown(Vector2 localPoint) {
  // Only a touch sets this time, since PollKeys steers without going through OnPointerDown.
  _touchDownTime = static_cast<float>(runtime().Clock().RealtimeSinceStartup());
  StickControllerBase::OnPointerDown(localPoint);
}

namespace {
template <class T>
void RegisterStick(engine::ComponentTypes& types, const char* name) {
  // Taking the members through T lets one field list serve the base and both subclasses.
  types.Register<T>(name)
      .Field("ImgRayCollider", &T::ImgRayCollider)
      .Field("ImgJoystick", &T::ImgJoystick)
      .Field("ImgBg", &T::ImgBg)
      .Field("IsDown", &T::IsDown)
      .Field("horizontalSens", &T::horizontalSens)
      .Field("verticalSens", &T::verticalSens)
      .Field("distanceMultiplier", &T::distanceMultiplier)
      .Field("minMovementValueThreshold", &T::minMovementValueThreshold)
      .Field("invert", &T::invert)
      .Field("backgroundWidth", &T::backgroundWidth)
      .Field("gamepadDeadZone", &T::gamepadDeadZone);
}
}  // namespace

void RegisterStickControllerComponents(engine::ComponentTypes& types) {
  RegisterStick<StickControllerBase>(types, "StickControllerBase");
  RegisterStick<SingleStick>(types, "SingleStick");
  RegisterStick<SingleAimMoveStickController>(types, "SingleAimMoveStickController");
  types.Register<SingleAimMoveStickController>("SingleAimMoveStickController")
      .Field("manualAimDelay", &SingleAimMoveStickController::manualAimDelay);
}

}  // namespace tamo
