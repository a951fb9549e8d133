/*
 * Shakes the camera by giving its object a new random offset from the rest position frame by
 * frame, then puts it back. Requests go through the static Shake, which checks the player's
 * preference before StartShake replaces any running routine. Update measures real time between
 * frames, and the routine counts its duration down by that measure, so the two depend on each
 * other.
 */
#include "game/player/CameraShake.h"

#include "engine/core/DeviceInstance.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/core/GameEvent.h"
#include "game/settings/PreferencesKeys.h"
#include "game/settings/SettingsManager.h"

namespace tamo {

using engine::Runtime;
using engine::Vector3;

namespace {

constexpr std::string_view RoomTransitionShakeEvent = "RoomTransitionShake";

// Draws points in the enclosing cube until one lies in the sphere, which keeps the spread even.
// (0.5, 0.5, 0.5) has a squared length of 0.75 and is taken; (0.9, 0.9, 0) has 1.62 and is drawn
// again.
Vector3 RandomInsideUnitSphere(engine::Random& random) {
  for (;;) {
    const Vector3 p{random.Range(-1.f, 1.f), random.Range(-1.f, 1.f), random.Range(-1.f, 1.f)};
    if (p.SqrMagnitude() <= 1) return p;
  }
}

}  // namespace

CameraShake* CameraShake::instance() { return engine::DeviceInstance<CameraShake>::Get(); }
CameraShake* CameraShake::instance(Runtime& runtime) {
  return engine::DeviceInstance<CameraShake>::Get(runtime);
}

void CameraShake::Shake(float duration, float amount) {
  if (Runtime* runtime = Runtime::CurrentOrNull()) Shake(*runtime, duration, amount);
}

void CameraShake::Shake(Runtime& runtime, float duration, float amount) {
  CameraShake* shake = instance(runtime);
  if (!shake || !ShakesAllowed(runtime)) return;
  shake->StartShake(duration, amount);
}

bool CameraShake::ShakesAllowed(Runtime& runtime) {
  return ReadBool(runtime.Prefs(), PreferencesKeys::CameraShake);
}

void CameraShake::AllowShakes(Runtime& runtime, bool allowed) {
  engine::PreferencesStore& prefs = runtime.Prefs();
  WriteBool(prefs, PreferencesKeys::CameraShake, allowed);
  prefs.Save();
  if (CameraShake* shake = instance(runtime); shake && !allowed) shake->StopShake();
}

void CameraShake::Awake() { engine::DeviceInstance<CameraShake>::Set(runtime(), this); }

void CameraShake::Start() {
  GameEvent::RegisterToEvent(runtime(), RoomTransitionShakeEvent,
                             EventCallback(this, &CameraShake::OnRoomTransitionShake));
  _originalPos = Owner().GetTransform().LocalPosition();
  // Both times start equal, so the first measured delta does not include the time before this
  // component started.
  _timeAtLastFrame = _timeAtCurrentFrame = static_cast<float>(runtime().Clock().RealtimeSinceStartup());
}

void CameraShake::Update() {
  _timeAtCurrentFrame = static_cast<float>(runtime().Clock().RealtimeSinceStartup());
  _fakeDelta = _timeAtCurrentFrame - _timeAtLastFrame;
  _timeAtLastFrame = _timeAtCurrentFrame;
}

void CameraShake::OnDestroy() { engine::DeviceInstance<CameraShake>::Clear(runtime(), this); }

void CameraShake::OnRoomTransitionShake() {
  // The strengths are tuning values; without the settings there is nothing to shake by.
  if (const SettingsManager* settings = SettingsManager::Instance(runtime()))
    Shake(runtime(), settings->BigShakeDuration, settings->BigShakeAmount);
}

void CameraShake::StartShake(float duration, float amount) {
  // Stopping first returns the camera to rest, so a replaced shake leaves no offset behind.
  StopShake();
  _handle = runtime().StartRoutine(ShakeRoutine(duration, amount), engine::Segment::Update, this);
}

void CameraShake::StopShake() {
  if (!_handle.IsRunning()) return;
  _handle.Stop();
  // A stopped routine never reaches its own last line, so the rest position has to be restored
  // here.
  Owner().GetTransform().SetLocalPosition(_originalPos);
}

engine::Routine CameraShake::ShakeRoutine(float duration, float amount) {
  // The time counts from the moment the shake begins: the frame before it is not taken off.
  while (duration > 0) {
    // Each offset is taken from the rest position, not the current one, so offsets do not add up.
    // With a duration of 0.5 and deltas of 0.25 there are two offsets, then rest; a duration of 0
    // gives none.
    Owner().GetTransform().SetLocalPosition(_originalPos + RandomInsideUnitSphere(runtime().Rng()) * amount);
    co_await engine::NextFrame();
    duration -= _fakeDelta;
  }
  Owner().GetTransform().SetLocalPosition(_originalPos);
}

}  // namespace tamo
