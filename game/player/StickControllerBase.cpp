#include "game/player/StickControllerBase.h"

#include <cmath>

#include "engine/content/ComponentTypes.h"
#include "engine/core/DeviceInstance.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "game/gui/GuiPort.h"
#include "game/player/PlayerHealthBar.h"
#include "game/settings/SettingsManager.h"

namespace tamo {

using engine::Runtime;
using engine::Vector2;
using engine::Vector3;

namespace {

// The stick's value at rest: y plays no part in either axis.
constexpr Vector3 RestInput{0, 7, 0};

void Show(const engine::Ref<engine::Image>& image, bool visible) {
  if (engine::Image* img = image.Get()) img->enabled = visible;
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
}

void StickControllerBase::Init() {
  if (SettingsManager* settings = SettingsManager::Instance(runtime()); settings && settings->IsLoaded) {
    horizontalSens = settings->Input_HorizontalSensitivity;
    verticalSens = settings->Input_VerticalSensitivity;
  }
  _inputVector = Vector3{};
}

void StickControllerBase::OnPointerDown(Vector2 localPoint) {
  // A press carries no movement: this only puts the stick at rest.
  OnDrag(localPoint, Vector2{}, true);
  IsDown = true;
  Show(ImgBg, true);
  Show(ImgJoystick, true);
  Show(ImgRayCollider, true);
  knobPosition = Vector2{};
  startPosition = localPoint;
  GuiPort::Of(runtime()).HideHudContent();
}

void StickControllerBase::OnDrag(Vector2 localPoint, Vector2 pointerDelta, bool converted) {
  if (pointerDelta.x == 0 && pointerDelta.y == 0) {
    _inputVector = RestInput;
    return;
  }
  if (!converted) return;
  Vector2 d{localPoint.x - startPosition.x, localPoint.y - startPosition.y};
  if (invert) d = Vector2{-d.x, -d.y};
  _dragDistance = d.Magnitude();
  distanceMultiplier = 1;
  Vector3 input{d.x * horizontalSens, 0, d.y * verticalSens};
  if (input.Magnitude() > 1) input = input.Normalized();
  _inputVector = input;
  // The knob stays within the background's rim.
  float travel = std::max(0.f, backgroundWidth * 0.5f - 20);
  float length = d.Magnitude();
  knobPosition = length > travel && length > 0 ? Vector2{d.x / length * travel, d.y / length * travel} : d;
}

void StickControllerBase::OnPointerUp() {
  IsDown = false;
  _inputVector = RestInput;
  knobPosition = Vector2{_inputVector.x, _inputVector.y};
  Show(ImgJoystick, false);
  Show(ImgBg, false);
  _dragDistance = 0;
  GuiPort::Of(runtime()).ShowHudContent();
}

void SingleAimMoveStickController::OnPointerDown(Vector2 localPoint) {
  _touchDownTime = static_cast<float>(runtime().Clock().RealtimeSinceStartup());
  StickControllerBase::OnPointerDown(localPoint);
}

namespace {
template <class T>
void RegisterStick(engine::ComponentTypes& types, const char* name) {
  types.Register<T>(name)
      .Field("IsDown", &T::IsDown)
      .Field("horizontalSens", &T::horizontalSens)
      .Field("verticalSens", &T::verticalSens)
      .Field("distanceMultiplier", &T::distanceMultiplier)
      .Field("minMovementValueThreshold", &T::minMovementValueThreshold)
      .Field("invert", &T::invert)
      .Field("backgroundWidth", &T::backgroundWidth);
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
