#pragma once

#include <memory>

#include "engine/content/AssetRef.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "game/player/CameraSettings.h"

namespace tamo::engine {
class CameraProjector;
class ComponentTypes;
class Runtime;
class SceneObject;
class Transform;
}  // namespace tamo::engine

namespace tamo {

class CameraLens;
class Follower;

// The camera rig's root: nested transforms that carry, from the outside in, the offset,
// the turn about the up axis, the tilt about the right axis and the camera's distance.
// The rig hangs under a follower, so these are all local to the player's position. One
// rig lives per device; a newer one replaces the older (whose object is destroyed).
class CameraControllerBase : public engine::Behaviour {
 public:
  // The settings in force (the settings panel writes them and calls ApplySettings).
  CameraSettings cameraSettings;
  // The authored defaults, read from `settingsRecord` (when set) as the rig is created.
  CameraSettings defaultCameraSettings;
  engine::AssetRef settingsRecord;
  // The camera found among the rig's children at start.
  engine::Ref<CameraLens> MyCamera;
  engine::Ref<engine::SceneObject> followPointTransform;  // authored, unused by the rig
  engine::Ref<engine::SceneObject> offsetTransform;
  engine::Ref<engine::SceneObject> horizontalAngleTransform;
  engine::Ref<engine::SceneObject> verticalAngleTransform;
  engine::Ref<engine::SceneObject> zoomTransform;

  static CameraControllerBase* Instance();
  static CameraControllerBase* Instance(engine::Runtime& runtime);

  void Awake() override;
  void Start() override;
  // Hands the camera's view to the UI, so world-space elements follow what it sees.
  void LateUpdate() override;
  void OnDestroy() override;

  // Back to the authored defaults (does not apply them).
  virtual void Reset();
  // Puts cameraSettings on the rig's transforms and settles the root at its parent.
  virtual void ApplySettings();

 private:
  std::shared_ptr<engine::CameraProjector> _projector;
};

// The game's rig: a camera follower that keeps to the player, and a spotlight that keeps
// to the camera follower. It fills the camera part of the device's interface port (follow
// and shake), so game code reaches the camera through the port.
class CameraController : public CameraControllerBase {
 public:
  engine::Ref<Follower> cameraFollower;
  engine::Ref<Follower> spotlightFollower;

  // Makes the live rig follow `target`; nothing without a target or a rig.
  static void Follow(engine::Transform* target);
  static void Follow(engine::Runtime& runtime, engine::Transform* target);

  void Awake() override;
};

// Names the camera components for content: "CameraControllerBase", "CameraController",
// "CameraLens", "Follower", "CameraAreaFollower", "CameraShake" and
// "CameraMovementBounds", with their authored fields.
void RegisterCameraComponents(engine::ComponentTypes& types);

}  // namespace tamo
