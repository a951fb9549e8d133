/*
 * Runs curve animations on one element as a routine that captures the start state, applies the
 * curves at a growing time and puts the start state back. The base class owns the timing and the
 * single run handle, while the transform and colour classes say what to capture, apply and
 * restore. Starting, stopping, disabling and destroying all pass through End, so a run that is cut
 * short also leaves the element as it was found.
 */
#include "game/gui/UIAnimation.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace tamo::UGUI {

void UIAnimationBase::Awake() {
  // Gives curves set up without an asset a value to evaluate; a loaded asset then replaces the
  // settings as a whole, so this has to come first.
  for (AnimationCurve* curve :
       {&settings.xRotationCurve, &settings.yRotationCurve, &settings.zRotationCurve,
        &settings.xPositionCurve, &settings.yPositionCurve, &settings.xScaleCurve, &settings.yScaleCurve,
        &settings.rValueCurve, &settings.gValueCurve, &settings.bValueCurve, &settings.alphaValueCurve})
    if (curve->Empty()) *curve = AnimationCurve::Constant(FlatValue());
  if (!assetAddress.empty()) {
    asset = LoadUiAnimAsset(runtime(), assetAddress);
    loadFromAsset();
  }
  // Tested after the load because the asset may have changed the flag.
  if (settings.playOnAwake && Enabled()) play();
}

void UIAnimationBase::OnEnable() {
  // With both flags set the run belongs to Awake alone; starting it here too would restart it at
  // once.
  if (settings.playOnEnable && !settings.playOnAwake) play();
}

void UIAnimationBase::OnDisable() { End(); }

void UIAnimationBase::OnDestroy() { End(); }

void UIAnimationBase::loadFromAsset() {
  if (asset) settings = *asset;
}

engine::RoutineHandle UIAnimationBase::StartRun(engine::Segment segment) {
  // The old run must be undone before the new one captures its start, or a half-animated pose
  // would become the state to return to.
  End();
  _handle = runtime().StartRoutine(Run(), segment, &Owner());
  return _handle;
}

engine::RoutineHandle UIAnimationBase::play() { return StartRun(engine::Segment::Update); }

void UIAnimationBase::stop() { End(); }

void UIAnimationBase::pause() {
  if (_handle.IsRunning()) _handle.Pause();
}

void UIAnimationBase::playInEditor(bool test) {
  if (!test) return End();
  End();
  // Follows End so that the colour taken is the restored one, not one from the middle of a run.
  CapturePreviewStart();
  StartRun(engine::Segment::EditorUpdate);
}

void UIAnimationBase::End() {
  // Only a run in progress is undone: an element moved after its run has ended stays put.
  const bool running = _handle.IsRunning();
  _handle.Stop();
  _handle = {};
  if (!running) return;
  Restore();
  _currentDuration = 0;
}

engine::Routine UIAnimationBase::Run() {
  _currentDuration = 0;
  CaptureStart();
  // Read once per run, whereas looping is looked at on each frame and can be switched off to let a
  // run finish.
  const float duration = settings.durationInSeconds;
  while (_currentDuration < duration) {
    // With a duration of 1 and frames of 0.4 the applied times are 0.4, 0.8 and 1. When looping,
    // the third step reaches 1.2 and goes back to 0, dropping the extra 0.2.
    float t = _currentDuration + runtime().Clock().DeltaTime();
    if (settings.looping && t >= duration) t = 0;
    _currentDuration = std::min(duration, t);
    Apply(_currentDuration);
    co_await engine::NextFrame();
  }
  Restore();
  _currentDuration = 0;
  co_await engine::NextFrame();
}

// --- transform -------------------------------------------------------------------------

void UITransformAnimation::CaptureStart() {
  engine::Transform& transform = GetTransform();
  _origPos = transform.LocalPosition();
  _origScale = transform.LocalScale();
  _origRotation = transform.LocalRotation();
}

void UITransformAnimation::Apply(float time) {
  engine::Transform& transform = GetTransform();
  if (settings.rotation) {
    // The curves turn the element from the rotation it started with.
    transform.SetLocalRotation(_origRotation *
                               engine::Quaternion::Euler(settings.xRotationCurve.Evaluate(time),
                                                         settings.yRotationCurve.Evaluate(time),
                                                         settings.zRotationCurve.Evaluate(time)));
  }
  if (settings.position)
    transform.SetLocalPosition(_origPos + engine::Vector3{settings.xPositionCurve.Evaluate(time),
                                                          settings.yPositionCurve.Evaluate(time), 0});
  if (settings.scale)
    transform.SetLocalScale({_origScale.x * settings.xScaleCurve.Evaluate(time),
                             _origScale.y * settings.yScaleCurve.Evaluate(time), _origScale.z});
}

// Writes back all three parts, even those Apply leaves alone, so a move made by other code during
// a run is lost.
void UITransformAnimation::Restore() {
  engine::Transform& transform = GetTransform();
  transform.SetLocalPosition(_origPos);
  transform.SetLocalScale(_origScale);
  transform.SetLocalRotation(_origRotation);
}

// --- image colour ----------------------------------------------------------------------

void UIImageColorAnimation::Awake() {
  _myImage = Owner().GetComponent<engine::Image>();
  if (!_myImage) {
    // Leaves before the base Awake, so without an image no asset is loaded and no run starts.
    SetEnabled(false);
    return;
  }
  // Must precede the base Awake, which may start a run; CaptureStart takes no colour here.
  _origColor = _newColor = _myImage->color;
  UIAnimationBase::Awake();
}

void UIImageColorAnimation::CapturePreviewStart() {
  if (engine::Image* image = _myImage.Get()) _origColor = _newColor = image->color;
}

// Channels that are off keep their starting value, since the whole colour is written each time.
void UIImageColorAnimation::Apply(float time) {
  if (settings.RValue) _newColor.r = settings.rValueCurve.Evaluate(time);
  if (settings.GValue) _newColor.g = settings.gValueCurve.Evaluate(time);
  if (settings.BValue) _newColor.b = settings.bValueCurve.Evaluate(time);
  if (settings.AlphaValue) _newColor.a = settings.alphaValueCurve.Evaluate(time);
  if (engine::Image* image = _myImage.Get()) image->color = _newColor;
}

void UIImageColorAnimation::Restore() {
  _newColor = _origColor;
  if (engine::Image* image = _myImage.Get()) image->color = _origColor;
}

}  // namespace tamo::UGUI
