#include "game/gui/hud/TimedGuiPopup.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/gui/hud/HudText.h"

namespace tamo::UGUI {

namespace {
// The count goes down in single-precision tenths; the wait is a tenth of the scheduler's
// clock exactly, so the steps do not drift a frame each.
constexpr float Step = 0.1f;
constexpr double StepSeconds = 0.1;
}  // namespace

void TimedGuiPopup::OnEnable() {
  GuiPopUpBase::OnEnable();
  _handle.Stop();  // shown again before the last countdown had ended
  _finishing = false;
  _curDur = Duration;
  WriteCounter(Duration);
  _handle = runtime().StartRoutine(CountDown(), engine::Segment::Update, &Owner());
}

void TimedGuiPopup::OnDisable() {
  if (!_finishing) _handle.Stop();
}

void TimedGuiPopup::Destroy() {
  _handle.Stop();
  GuiPopUpBase::Destroy();
}

void TimedGuiPopup::WriteCounter(float seconds) {
  if (engine::Text* text = CounterText.Get()) text->text = WholeNumber(seconds);
}

engine::Routine TimedGuiPopup::CountDown() {
  while (_curDur >= 0) {
    _curDur -= Step;
    WriteCounter(_curDur);
    co_await engine::Seconds(StepSeconds);
  }
  _finishing = true;
  if (!InputFunctionOnDisable.empty()) {
    _paramstruct = {Owner().Name(), InputParameters, ""};
    if (UiInputManager* input = UiInputManager::Instance(runtime()))
      input->CallInputMethod(InputFunctionOnDisable, _paramstruct.ToJson());
  }
  _curDur = Duration;
  Close();
  co_await engine::NextFrame();
  _finishing = false;
}

}  // namespace tamo::UGUI
