#pragma once

#include <string>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerEvents.h"
#include "game/gui/UiInputManager.h"

namespace tamo::Audio {
class SoundPlayer;
}

namespace tamo::UGUI {

class UIAnimator;

// A touch control that names its commands instead of calling game code: on press, hold
// and release it hands the dispatcher a command name and a record of its parameter text,
// its object's name and an optional prompt target. Animators listed for an event play
// first, and the command waits for the longest of them.
class UiClickable : public engine::Behaviour,
                    public engine::PointerDownHandler,
                    public engine::PointerUpHandler {
 public:
  // Seconds between two calls of the held command.
  static constexpr double HeldInterval = 0.2;

  bool IsPrompt = false;
  bool IsToggle = false;
  std::string PromptTarget;
  bool CanBeHeld = false;
  std::string HeldFunction;
  std::string HeldParameters;
  std::vector<engine::Ref<UIAnimator>> HeldAnimators;
  std::string PointerDownFuction;
  std::string PointerDownParameters;
  std::vector<engine::Ref<UIAnimator>> PointerDownAnimators;
  std::string PointerUpFunction;
  std::string PointerUpParameters;
  std::vector<engine::Ref<UIAnimator>> PointerUpAnimators;

  bool IsHeld() const { return _isHeld; }
  bool IsInteractable() const { return _isInteractable; }

  // Controls feeding this one change its parameter texts at run time.
  void OnPointerdownParamsChanged(const engine::InputField& field) {
    PointerDownParameters = field.GetText();
  }
  void OnPointerdownParamsChanged(bool value) { PointerDownParameters = value ? "True" : "False"; }
  void OnHeldParamsChanged(const engine::InputField& field) { HeldParameters = field.GetText(); }
  void OnHeldParamsChanged(bool value) { HeldParameters = value ? "True" : "False"; }
  void OnPointerupParamsChanged(const engine::InputField& field) { PointerUpParameters = field.GetText(); }
  void OnPointerupParamsChanged(bool value) { PointerUpParameters = value ? "True" : "False"; }

  void Awake() override;
  void OnEnable() override;
  void OnPointerDown(engine::PointerEvent& event) override;
  void OnPointerUp(engine::PointerEvent& event) override;

 private:
  std::string BuildRecord(const std::string& parameters);
  void Call(const std::string& command, const std::string& json);
  void PlayMenuSound(const std::string& command);
  engine::Routine HeldRoutine();
  engine::Routine WaitForAnimations(std::vector<engine::Ref<UIAnimator>> animators, std::string command,
                                    std::string json);

  bool _isHeld = false;
  engine::Ref<engine::Image> _myImage;
  engine::RoutineHandle _handle;
  engine::RoutineHandle _waitAnimationsHandle;
  UiInputManager::parameterstruct _paramstruct;
  engine::Ref<Audio::SoundPlayer> _soundPlayer;
  bool _isInteractable = true;
};

}  // namespace tamo::UGUI
