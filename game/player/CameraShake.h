#pragma once

#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// Jitters its object (the camera) around its rest position for a while: a big shake when
// a barrier between rooms opens ("RoomTransitionShake"), a small one when an exploder
// goes off. A shake lasts its duration in real time, even while the match is slowed or
// paused. The player can turn shakes off (the "CameraShake" preference); then none start.
class CameraShake : public engine::Behaviour {
 public:
  // The rest local position, taken at start.
  engine::Vector3 _originalPos;
  // Real time, unaffected by the game's time scale.
  float _timeAtCurrentFrame = 0;
  float _timeAtLastFrame = 0;
  float _fakeDelta = 0;
  engine::RoutineHandle _handle;

  static CameraShake* instance();
  static CameraShake* instance(engine::Runtime& runtime);

  // Shakes the device's camera by up to `amount` units for `duration` seconds, replacing
  // a shake that is running; nothing without a shake behaviour or with shakes turned off.
  static void Shake(float duration, float amount);
  static void Shake(engine::Runtime& runtime, float duration, float amount);

  // The player's choice, kept in the preferences store. Turning shakes off also ends the
  // one that is running.
  static bool ShakesAllowed(engine::Runtime& runtime);
  static void AllowShakes(engine::Runtime& runtime, bool allowed);

  bool IsShaking() const { return _handle.IsRunning(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void StartShake(float duration, float amount);
  // Ends a running shake and puts the camera back at rest.
  void StopShake();
  void OnRoomTransitionShake();
  engine::Routine ShakeRoutine(float duration, float amount);
};

}  // namespace tamo
