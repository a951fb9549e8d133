#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "game/core/TamoBehaviour.h"

namespace tamo::engine {
class SceneObject;
class Transform;
}  // namespace tamo::engine

namespace tamo {

// Keeps its object on a target: its position, its rotation, or both. Followers move
// late in the frame, after the characters they follow have moved.
class Follower : public TamoBehaviour {
 public:
  enum class movementStyle { NONE = 0, POSITION = 1, TRANSFORM = 2 };

  bool allowTranslate = false;
  bool allowRotate = false;
  movementStyle currentMovementStyle = movementStyle::TRANSFORM;
  // Stored by Follow(position); no style moves the follower there.
  engine::Vector3 targetPosition;
  engine::Ref<engine::SceneObject> targetTransform;
  std::string targetName;

  void Start() override;
  void LateUpdate() override;

  virtual void UpdatePosition();
  // Follows the transform (nothing without one).
  virtual void Follow(engine::Transform* target);
  virtual void Follow(engine::Vector3 position);
  virtual void StopFollowing();
};

// The camera's follower: it keeps to the local player's height and depth, while its
// sideways position stays on the current room's marker, so walking sideways inside a
// room does not swing the view. It moves to the next room's x when the match says the
// camera moves on ("move_camera_to_new_scene"), and starts following the player when the
// player spawns ("MyPlayerSpawned"), or at its own start if the player was there first.
class CameraAreaFollower : public Follower {
 public:
  bool _allowUpdate = true;
  float _currentSceneOffsetX = 0;

  void Start() override;
  void OnDestroy() override;
  void UpdatePosition() override;

  // Follows the device's own player, when it has one.
  void FollowPlayer();
  // Takes the x of the current room's scene marker; without one it logs and keeps the old x.
  void MoveToNewScene();
};

}  // namespace tamo
