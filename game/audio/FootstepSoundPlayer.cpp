/*
 * Lets a footstep through to PlaySound only while the player cached in Awake exists, has authority
 * and is moving, and more than the minimum interval has passed.
 */
#include "game/audio/FootstepSoundPlayer.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/player/PlayerController.h"

namespace tamo::Audio {

void FootstepSoundPlayer::Awake() {
  // The search starts at the parent; the own object is tried only when there is none.
  engine::SceneObject* parent = Owner().Parent();
  _myPlayerController = engine::Ref<PlayerController>(
      parent ? parent->GetComponentInParent<PlayerController>() : Owner().GetComponent<PlayerController>());
}

void FootstepSoundPlayer::PlayFootStepSound(const std::string& audioSetName) {
  PlayerController* player = _myPlayerController.Get();
  if (!player || !player->HasAuthority()) return;
  if (player->_moveDirection.SqrMagnitude() == 0) return;
  const double now = runtime().Clock().UnscaledTime();
  if (now - _lastPlayTime <= _minPlayInterval) return;
  PlaySound(audioSetName);
  _lastPlayTime = now;
}

}  // namespace tamo::Audio
