/*
 * Moves an object after its target late in the frame, and specialises this for a camera that stays
 * on a room's x. Follow picks the target and the style, and UpdatePosition, run at start and on
 * late updates, copies what the two allow flags permit. The camera version listens to two game
 * events: one gives it the player as target, the other a new x, which shows at the next update.
 */
#include "game/player/CameraFollower.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/core/Debug.h"
#include "game/core/GameEvent.h"
#include "game/core/SceneRootMove.h"
#include "game/match/RoomManager.h"
#include "game/player/PlayerController.h"

namespace tamo {

using engine::Transform;
using engine::Vector3;

namespace {
constexpr std::string_view PlayerSpawnedEvent = "MyPlayerSpawned";
constexpr std::string_view MoveCameraEvent = "move_camera_to_new_scene";
}  // namespace

void Follower::Start() { UpdatePosition(); }

void Follower::LateUpdate() { UpdatePosition(); }

void Follower::Follow(Transform* target) {
  // A null target leaves the current target and style as they are; it does not stop the following.
  if (!target) return;
  targetTransform = engine::Ref<engine::SceneObject>(&target->Owner());
  currentMovementStyle = movementStyle::TRANSFORM;
  targetName = target->Owner().Name();
}

void Follower::Follow(Vector3 position) {
  targetPosition = position;
  currentMovementStyle = movementStyle::POSITION;
}

void Follower::StopFollowing() { currentMovementStyle = movementStyle::NONE; }

void Follower::UpdatePosition() {
  if (currentMovementStyle != movementStyle::TRANSFORM || (!allowTranslate && !allowRotate)) return;
  engine::SceneObject* target = targetTransform.Get();
  // A lost or never assigned target switches the style to NONE, so a target that appears later is
  // followed only after another Follow call or a change of style.
  if (!target) return StopFollowing();
  Transform& own = cachedTransform();
  if (allowTranslate) own.SetPosition(target->GetTransform().Position());
  if (allowRotate) own.SetRotation(target->GetTransform().Rotation());
}

void CameraAreaFollower::Start() {
  UpdatePosition();
  // Sets the style whatever was authored, since UpdatePosition moves the follower in no other
  // style.
  currentMovementStyle = movementStyle::TRANSFORM;
  GameEvent::RegisterToEvent(runtime(), PlayerSpawnedEvent,
                             EventCallback(this, &CameraAreaFollower::FollowPlayer));
  GameEvent::RegisterToEvent(runtime(), MoveCameraEvent,
                             EventCallback(this, &CameraAreaFollower::MoveToNewScene));
  // The player may have spawned before this follower existed.
  FollowPlayer();
}

void CameraAreaFollower::OnDestroy() {
  // Each unregistration names the same event, object and method as its registration in Start; a
  // change to one needs the same change in the other.
  GameEvent::UnRegisterEvent(runtime(), PlayerSpawnedEvent,
                             EventCallback(this, &CameraAreaFollower::FollowPlayer));
  GameEvent::UnRegisterEvent(runtime(), MoveCameraEvent,
                             EventCallback(this, &CameraAreaFollower::MoveToNewScene));
}

void CameraAreaFollower::FollowPlayer() {
  if (Transform* player = PlayerController::playerTransform(runtime())) Follow(player);
}

void CameraAreaFollower::MoveToNewScene() {
  RoomManager* rooms = RoomManager::Instance(runtime());
  if (!rooms) return;
  const std::string room = rooms->currentRoom();
  const SceneRootMove* marker = SceneRootMove::GetInstance(room);
  if (!marker) {
    Debug::LogError(runtime(), "Camera couldn't find scenerootmove for " + room);
    return;
  }
  _currentSceneOffsetX = marker->Owner().GetTransform().Position().x;
}

void CameraAreaFollower::UpdatePosition() {
  if (currentMovementStyle != movementStyle::TRANSFORM || !_allowUpdate || (!allowTranslate && !allowRotate))
    return;
  // Unlike the plain follower, a lost target does not end the following: the next
  // player to spawn is picked up again.
  engine::SceneObject* target = targetTransform.Get();
  // Returns with the style still TRANSFORM, so the next Follow call is enough to carry on.
  if (!target) return;
  Transform& own = cachedTransform();
  const Transform& followed = target->GetTransform();
  if (allowTranslate) {
    const Vector3 at = followed.Position();
    // With the room marker at x 40 and the player at (43, 1, 7), the follower goes to (40, 1, 7).
    // The x is 0 until a room's marker has been read.
    own.SetPosition({_currentSceneOffsetX, at.y, at.z});
  }
  if (allowRotate) own.SetRotation(followed.Rotation());
}

}  // namespace tamo
