/*
 * Turns presses, holds and releases into named commands for the input manager. A press or release
 * builds its JSON record, plays the menu sound, and then calls the command directly or through a
 * routine that first plays the listed animators. A hold repeats its command in a routine of its
 * own. The interactable flag gates both pointer events, and a release clears it until its command
 * has been handled, unless the control is a toggle.
 */
#include "game/gui/UiClickable.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/SoundPlayer.h"
#include "game/gui/UIAnimator.h"

namespace tamo::UGUI {

void UiClickable::Awake() {
  _myImage = Owner().GetComponent<engine::Image>();
  if (engine::Image* image = _myImage.Get()) image->raycastTarget = true;
  _soundPlayer = Owner().GetComponent<Audio::SoundPlayer>();
}

// A control switched off while a release was pending could otherwise come back refusing input.
void UiClickable::OnEnable() { _isInteractable = true; }

std::string UiClickable::BuildRecord(const std::string& parameters) {
  _paramstruct.callerName = Owner().Name();
  _paramstruct.parameters = parameters;
  if (IsPrompt) _paramstruct.promptTarget = PromptTarget;
  return _paramstruct.ToJson();
}

// An empty command or a missing input manager drops the call silently.
void UiClickable::Call(const std::string& command, const std::string& json) {
  if (command.empty()) return;
  if (UiInputManager* input = UiInputManager::Instance(runtime())) input->CallInputMethod(command, json);
}

void UiClickable::PlayMenuSound(const std::string& command) {
  if (command.empty()) return;
  if (Audio::SoundPlayer* sound = _soundPlayer.Get()) sound->PlayMenuSound();
}

void UiClickable::OnPointerDown(engine::PointerEvent&) {
  if (!_isInteractable) return;
  _isHeld = true;
  // Built at the press, so a parameter change while the animators play does not reach this
  // command.
  const std::string json = BuildRecord(PointerDownParameters);
  if (CanBeHeld) _handle = runtime().StartRoutine(HeldRoutine(), engine::Segment::Update, &Owner());
  PlayMenuSound(PointerDownFuction);
  if (!PointerDownAnimators.empty()) {
    _waitAnimationsHandle = runtime().StartRoutine(
        WaitForAnimations(PointerDownAnimators, PointerDownFuction, json), engine::Segment::Update, &Owner());
  } else {
    Call(PointerDownFuction, json);
  }
}

void UiClickable::OnPointerUp(engine::PointerEvent&) {
  if (!_isInteractable) return;
  if (!IsToggle) _isInteractable = false;
  const std::string json = BuildRecord(PointerUpParameters);
  _isHeld = false;
  // Its animators run out by themselves.
  if (_handle.IsRunning()) _handle.Stop();
  PlayMenuSound(PointerUpFunction);
  if (PointerUpAnimators.empty()) {
    Call(PointerUpFunction, json);
    _isInteractable = true;
    return;
  }
  _waitAnimationsHandle = runtime().StartRoutine(
      WaitForAnimations(PointerUpAnimators, PointerUpFunction, json), engine::Segment::Update, &Owner());
}

engine::Routine UiClickable::HeldRoutine() {
  // One record serves the whole hold; changed parameters count from the next press.
  const std::string json = BuildRecord(HeldParameters);
  for (const engine::Ref<UIAnimator>& animator : HeldAnimators)
    if (UIAnimator* live = animator.Get()) live->PlayAll(PlayType::DEFAULT);
  while (_isHeld) {
    Call(HeldFunction, json);
    // The first call is immediate, so a hold of 0.5 seconds calls at about 0, 0.2 and 0.4.
    co_await engine::Seconds(HeldInterval);
  }
  for (const engine::Ref<UIAnimator>& animator : HeldAnimators)
    if (UIAnimator* live = animator.Get()) live->StopAll();
  co_await engine::NextFrame();
}

// The arguments are taken by value because the routine outlives the caller's locals; references
// would dangle after the first wait.
engine::Routine UiClickable::WaitForAnimations(std::vector<engine::Ref<UIAnimator>> animators,
                                               std::string command, std::string json) {
  float waiting = 0;
  for (const engine::Ref<UIAnimator>& animator : animators)
    if (UIAnimator* live = animator.Get()) {
      live->PlayAll(PlayType::DEFAULT);
      waiting = std::max(waiting, live->GetDurationInSeconds());
    }
  // With animators of 0.3 and 0.5 seconds the wait is 0.5; frames of 0.2 leave 0.3, 0.1 and -0.1,
  // so the command goes out after three frames. If no listed animator is alive, it goes out
  // without a wait.
  while (waiting > 0) {
    waiting -= runtime().Clock().DeltaTime();
    co_await engine::NextFrame();
  }
  Call(command, json);
  _isInteractable = true;
  co_await engine::NextFrame();
}

}  // namespace tamo::UGUI
