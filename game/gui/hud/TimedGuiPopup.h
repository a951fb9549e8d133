#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "game/gui/GuiPanelBase.h"
#include "game/gui/UiInputManager.h"

namespace tamo::engine {
class Text;
}

namespace tamo::UGUI {

// A popup that counts down from Duration each time it is shown, in steps of 0.1 s, and
// then runs its command (as a control would, through the UI command dispatcher) and
// closes. Closed by anything else first, it runs nothing: a player who answered the
// popup is not answered for.
class TimedGuiPopup : public GuiPopUpBase {
 public:
  float Duration = 5;
  engine::Ref<engine::Text> CounterText;
  std::string InputFunctionOnDisable;
  std::string InputParameters;

  float Remaining() const { return _curDur; }
  bool IsCounting() const { return _handle.IsRunning(); }

  void OnEnable() override;
  void OnDisable() override;
  void Destroy() override;

 private:
  engine::Routine CountDown();
  void WriteCounter(float seconds);

  float _curDur = 0;
  engine::RoutineHandle _handle;
  UiInputManager::parameterstruct _paramstruct;
  bool _finishing = false;  // the countdown's own end closes the popup
};

}  // namespace tamo::UGUI
