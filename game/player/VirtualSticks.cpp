/*
 * Implements two fixed sticks that read a finger's place inside their background. Pointer events
 * go to ReadFinger, which stores the value in _inputVector and moves the knob. VirtualJoystick
 * returns to zero on release and fills an axis at zero from the keyboard or gamepad, whereas
 * VirtualAimStick uses a separate rest value and tracks IsDown. Each type claims its per-device
 * slot in Awake and gives it up in OnDestroy.
 */
#include "game/player/VirtualSticks.h"

#include "engine/content/ComponentTypes.h"
#include "engine/core/DeviceInstance.h"
#include "engine/core/Runtime.h"
#include "engine/platform/InputState.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace tamo {

using engine::PointerEvent;
using engine::Vector2;
using engine::Vector3;

namespace {

// Horizontal and Vertical read x and z, so this still means no direction; the 7 shows only where y
// is used as a knob position.
constexpr Vector3 RestInput{0, 7, 0};

engine::RectTransform* RectOf(const engine::Ref<engine::Image>& image) {
  engine::Image* img = image.Get();
  return img ? img->Owner().GetComponent<engine::RectTransform>() : nullptr;
}

void Anchor(const engine::Ref<engine::Image>& image, Vector2 position) {
  if (engine::RectTransform* rect = RectOf(image)) rect->anchoredPosition = position;
}

// One instance per device: the first keeps its place, a later one removes its object.
template <class T>
bool ClaimInstance(engine::Runtime& runtime, T* self) {
  // A repeated claim by the instance already registered succeeds. For a second instance the entire
  // owning object is destroyed, not just the component.
  if (T* existing = engine::DeviceInstance<T>::Get(runtime); existing && existing != self) {
    runtime.Destroy(&self->Owner());
    return false;
  }
  engine::DeviceInstance<T>::Set(runtime, self);
  return true;
}

}  // namespace

// The finger's point in the background over the background's size, doubled: (x, 0, y),
// shortened to length 1; the knob goes to 0.4 of that across the background.
bool FixedStick::ReadFinger(Vector2 screenPoint) {
  const engine::RectTransform* bg = RectOf(ImgBg);
  if (!bg) return false;
  const Vector2 size = bg->Size();
  // Both sizes are divisors below, so an empty rectangle is refused before the value or the knob
  // changes.
  if (size.x <= 0 || size.y <= 0) return false;
  const Vector2 local = bg->ScreenToLocal(screenPoint);
  // On a 200 by 100 background, the local point (50, 25) gives (0.5, 0, 0.5) and puts the knob at
  // (40, 20). A point at (150, 0) gives 1.5, which is shortened to 1, and the knob stops at 80.
  _inputVector = Vector3{local.x / size.x * 2, 0, local.y / size.y * 2};
  if (_inputVector.Magnitude() > 1) _inputVector = _inputVector.Normalized();
  AnchorKnob(Vector2{_inputVector.x * size.x * 0.4f, _inputVector.z * size.y * 0.4f});
  return true;
}

void FixedStick::AnchorKnob(Vector2 position) { Anchor(ImgJoystick, position); }

// --- VirtualJoystick ----------------------------------------------------------------

VirtualJoystick* VirtualJoystick::Instance(engine::Runtime& runtime) {
  return engine::DeviceInstance<VirtualJoystick>::Get(runtime);
}

void VirtualJoystick::Awake() { ClaimInstance(runtime(), this); }

void VirtualJoystick::OnDestroy() { engine::DeviceInstance<VirtualJoystick>::Clear(runtime(), this); }

Vector2 VirtualJoystick::PlatformAxes() const {
  const engine::InputState& input = engine::Input(runtime());
  const Vector2 keys = input.KeyboardDirection();
  const Vector2 pad = input.GamepadDirection(gamepadDeadZone);
  // Each axis is chosen separately: keys (1, 0) with a pad at (0.5, 0.6) give (1, 0.6).
  return Vector2{keys.x != 0 ? keys.x : pad.x, keys.y != 0 ? keys.y : pad.y};
}

// The fallback is also per axis, so a finger can supply one axis and a key the other, and the pair
// may then be longer than 1.
float VirtualJoystick::Horizontal() const { return _inputVector.x != 0 ? _inputVector.x : PlatformAxes().x; }

float VirtualJoystick::Vertical() const { return _inputVector.z != 0 ? _inputVector.z : PlatformAxes().y; }

void VirtualJoystick::OnPointerDown(PointerEvent& event) {
  // Cleared before the read, so if ReadFinger fails the stick stays at zero and doesn't keep an
  // old value. If it succeeds, the press itself already deflects the stick.
  _inputVector = Vector3{};
  AnchorKnob(Vector2{});
  OnDrag(event);
}

void VirtualJoystick::OnDrag(PointerEvent& event) { ReadFinger(event.position); }

void VirtualJoystick::OnPointerUp(PointerEvent&) {
  _inputVector = Vector3{};
  AnchorKnob(Vector2{});
}

// --- VirtualAimStick ----------------------------------------------------------------

VirtualAimStick* VirtualAimStick::Instance(engine::Runtime& runtime) {
  return engine::DeviceInstance<VirtualAimStick>::Get(runtime);
}

void VirtualAimStick::Awake() { ClaimInstance(runtime(), this); }

void VirtualAimStick::OnDestroy() { engine::DeviceInstance<VirtualAimStick>::Clear(runtime(), this); }

void VirtualAimStick::OnPointerDown(PointerEvent& event) {
  // Goes through the same zero-delta test as a drag, so a press without movement leaves the stick
  // down but at rest.
  OnDrag(event);
  IsDown = true;
}

void VirtualAimStick::OnDrag(PointerEvent& event) {
  // Only the value goes to rest here; the knob stays where the last reading put it.
  if (event.delta.x == 0 && event.delta.y == 0) {
    _inputVector = RestInput;
    return;
  }
  ReadFinger(event.position);
}

void VirtualAimStick::OnPointerUp(PointerEvent&) {
  IsDown = false;
  _inputVector = RestInput;
  // The knob is parked at (0, 7), unlike VirtualJoystick's, which returns to the origin.
  AnchorKnob(Vector2{RestInput.x, RestInput.y});
}

void RegisterVirtualStickComponents(engine::ComponentTypes& types) {
  // ImgBg and ImgJoystick are inherited from FixedStick but are listed again for each type, so a
  // new shared field has to be added to both lists.
  types.Register<VirtualJoystick>("VirtualJoystick")
      .Field("ImgBg", &VirtualJoystick::ImgBg)
      .Field("ImgJoystick", &VirtualJoystick::ImgJoystick)
      .Field("gamepadDeadZone", &VirtualJoystick::gamepadDeadZone);
  types.Register<VirtualAimStick>("VirtualAimStick")
      .Field("ImgBg", &VirtualAimStick::ImgBg)
      .Field("ImgJoystick", &VirtualAimStick::ImgJoystick)
      .Field("IsDown", &VirtualAimStick::IsDown);
}

}  // namespace tamo
