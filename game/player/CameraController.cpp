/*
 * Keeps one camera rig per device, turns its settings into a chain of local transforms and
 * publishes the resulting view. Waking replaces an older rig and loads the authored defaults;
 * starting finds the lens, copies the defaults into the live settings and applies them; late
 * updates then pass the lens's view to the UI. Changing the settings moves nothing until
 * ApplySettings runs. The game's own rig also opens following and shaking to other code through
 * the interface port, and the registration at the end ties the components' fields to their content
 * names.
 */
#include "game/player/CameraController.h"

#include "engine/content/ComponentTypes.h"
#include "engine/core/DeviceInstance.h"
#include "engine/core/Runtime.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Projection.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Debug.h"
#include "game/gui/GuiPort.h"
#include "game/player/CameraFollower.h"
#include "game/player/CameraLens.h"
#include "game/player/CameraMovementBounds.h"
#include "game/player/CameraShake.h"

namespace tamo {

using engine::Quaternion;
using engine::Runtime;
using engine::Vector3;

namespace {

// Runs `place` on the object's transform and skips a reference that yields no object, so a rig
// lacking one of its nested transforms still gets the rest of its settings.
template <class F>
void Place(const engine::Ref<engine::SceneObject>& object, F&& place) {
  if (engine::SceneObject* o = object.Get()) place(o->GetTransform());
}

}  // namespace

CameraControllerBase* CameraControllerBase::Instance() {
  return engine::DeviceInstance<CameraControllerBase>::Get();
}

CameraControllerBase* CameraControllerBase::Instance(Runtime& runtime) {
  return engine::DeviceInstance<CameraControllerBase>::Get(runtime);
}

void CameraControllerBase::Awake() {
  Runtime& rt = runtime();
  // The older rig must be looked up before this one takes the slot; afterwards the lookup would
  // find this rig.
  if (CameraControllerBase* older = Instance(rt); older && older != this) rt.Destroy(&older->Owner());
  engine::DeviceInstance<CameraControllerBase>::Set(rt, this);
  if (!settingsRecord.IsSet()) return;
  std::string error;
  // A failed read is logged and not fatal: Load writes its result only on success, so the defaults
  // stay as they were.
  if (!CameraSettings::Load(rt.Content(), settingsRecord.address, defaultCameraSettings, error))
    Debug::LogError(rt, "Camera settings could not be read, the rig keeps its defaults: " + error);
}

void CameraControllerBase::Start() {
  MyCamera = engine::Ref<CameraLens>(Owner().GetComponentInChildren<CameraLens>());
  // Reset has to come before ApplySettings, or the rig would take the built-in values of the live
  // settings in place of the authored ones.
  Reset();
  ApplySettings();
}

void CameraControllerBase::OnDestroy() {
  engine::DeviceInstance<CameraControllerBase>::Clear(runtime(), this);
}

// Copies member by member, so a setting added to CameraSettings must be added here too, or it will
// not return to its default.
void CameraControllerBase::Reset() {
  cameraSettings.CameraOffset = defaultCameraSettings.CameraOffset;
  cameraSettings.horizontalAngle = defaultCameraSettings.horizontalAngle;
  cameraSettings.verticalAngle = defaultCameraSettings.verticalAngle;
  cameraSettings.zoomDistance = defaultCameraSettings.zoomDistance;
}

void CameraControllerBase::ApplySettings() {
  const CameraSettings& s = cameraSettings;
  // The offset is a ground-plane pair: its y becomes the local z. An offset of (2, -3) puts the
  // transform at (2, 0, -3).
  Place(offsetTransform, [&](engine::Transform& t) {
    t.SetLocalPosition({s.CameraOffset.x, 0, s.CameraOffset.y});
  });
  Place(horizontalAngleTransform, [&](engine::Transform& t) {
    t.SetLocalRotation(Quaternion::AngleAxis(s.horizontalAngle, Vector3::Up()));
  });
  Place(verticalAngleTransform, [&](engine::Transform& t) {
    t.SetLocalRotation(Quaternion::AngleAxis(s.verticalAngle, Vector3::Right()));
  });
  // The distance is negated to set the camera back along its own forward axis: 15 gives a local z
  // of -15, looking towards the pivot.
  Place(zoomTransform, [&](engine::Transform& t) { t.SetLocalPosition({0, 0, -s.zoomDistance}); });
  // The root sits exactly on what it hangs under; only the inner transforms carry the view.
  engine::Transform& root = Owner().GetTransform();
  root.SetLocalPosition({});
  root.SetLocalRotation(Quaternion::Identity());
  root.SetLocalScale({1, 1, 1});
}

void CameraControllerBase::LateUpdate() {
  const CameraLens* lens = MyCamera.Get();
  if (!lens) return;
  engine::UiSystem& ui = engine::Ui(runtime());
  // The projector is created once and shared with the UI. Later frames change that same object in
  // place, so it needs no second SetProjector call.
  if (!_projector) {
    _projector = std::make_shared<engine::CameraProjector>(lens->View(), ui.ScreenSize());
    ui.SetProjector(_projector);
    return;
  }
  _projector->camera = lens->View();
  _projector->screenSize = ui.ScreenSize();
}

void CameraController::Awake() {
  CameraControllerBase::Awake();
  Runtime* rt = &runtime();
  // The port's functions capture the runtime, not this rig, and look up the live rig or shake at
  // the time of each call.
  GuiPort::Of(*rt).camera = {
      engine::ObjectRef(this), [rt](engine::Transform& target) { Follow(*rt, &target); },
      [rt](float duration, float amount) { CameraShake::Shake(*rt, duration, amount); }};
}

void CameraController::Follow(engine::Transform* target) {
  if (Runtime* runtime = Runtime::CurrentOrNull()) Follow(*runtime, target);
}

void CameraController::Follow(Runtime& runtime, engine::Transform* target) {
  if (!target) return;
  // The device slot holds the base type, so a plain CameraControllerBase in it fails the cast and
  // the call does nothing.
  auto* rig = dynamic_cast<CameraController*>(Instance(runtime));
  Follower* camera = rig ? rig->cameraFollower.Get() : nullptr;
  if (!camera) return;
  camera->Follow(target);
  // The spotlight follows the camera's follower, not the target, so it inherits whatever that
  // follower does with the target's position.
  if (Follower* spotlight = rig->spotlightFollower.Get()) spotlight->Follow(&camera->cachedTransform());
}

namespace {

// Registers the fields both rig types share and returns the builder, so the caller can chain the
// fields that only its own type has.
template <class T>
engine::TypeBuilder<T> RegisterRig(engine::ComponentTypes& types, const char* name) {
  return types.Register<T>(name)
      .Field("settingsRecord", &T::settingsRecord)
      .Field("followPointTransform", &T::followPointTransform)
      .Field("offsetTransform", &T::offsetTransform)
      .Field("horizontalAngleTransform", &T::horizontalAngleTransform)
      .Field("verticalAngleTransform", &T::verticalAngleTransform)
      .Field("zoomTransform", &T::zoomTransform);
}

template <class T>
engine::TypeBuilder<T> RegisterFollower(engine::ComponentTypes& types, const char* name) {
  using Style = Follower::movementStyle;
  return types.Register<T>(name)
      .Field("allowTranslate", &T::allowTranslate)
      .Field("allowRotate", &T::allowRotate)
      .Field("currentMovementStyle", &T::currentMovementStyle,
             {{"NONE", Style::NONE}, {"POSITION", Style::POSITION}, {"TRANSFORM", Style::TRANSFORM}});
}

}  // namespace

void RegisterCameraComponents(engine::ComponentTypes& types) {
  types.Register<CameraLens>("CameraLens")
      .Field("orthographic", &CameraLens::orthographic)
      .Field("fieldOfView", &CameraLens::fieldOfView)
      .Field("orthographicSize", &CameraLens::orthographicSize);
  RegisterRig<CameraControllerBase>(types, "CameraControllerBase");
  RegisterRig<CameraController>(types, "CameraController")
      .Field("cameraFollower", &CameraController::cameraFollower)
      .Field("spotlightFollower", &CameraController::spotlightFollower);
  RegisterFollower<Follower>(types, "Follower");
  RegisterFollower<CameraAreaFollower>(types, "CameraAreaFollower")
      .Field("_allowUpdate", &CameraAreaFollower::_allowUpdate);
  types.Register<CameraShake>("CameraShake");
  types.Register<CameraMovementBounds>("CameraMovementBounds")
      .Field("topTransform", &CameraMovementBounds::topTransform)
      .Field("bottomTransform", &CameraMovementBounds::bottomTransform);
}

}  // namespace tamo
