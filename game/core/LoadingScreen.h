#pragma once

#include "engine/core/Object.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// The full-screen loading display: a percentage label and a fill image following the
// scene loader's progress. One per device: a second one destroys its own object. It
// stays until closed: by the GUI manager, or 3 s (unscaled) after "MainMenu" has loaded.
class LoadingScreen : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> ProgressText;
  float WaitSecondsAfterDone = 2;
  engine::Ref<engine::Image> FillImage;
  engine::Ref<engine::Image> BackgroundImage;

  // Shown as 100% once the load has reached this share (a load's last stretch, when the
  // scene is being built, reports no progress of its own).
  static constexpr float DonePercent = 89;
  static constexpr double MainMenuCloseDelay = 3;

  // The device's published screen, or null.
  static LoadingScreen* instance();
  static LoadingScreen* instance(engine::Runtime& runtime);

  float Progress() const { return _progress; }  // percent
  const engine::RoutineHandle& ProgressHandle() const { return _progressHandle; }

  // Destroys the screen's object.
  void Close();

  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine ProgressRoutine();
  engine::Routine CloseLater(double seconds);
  void ShowProgress();

  float _progress = 0;
  engine::RoutineHandle _progressHandle;
  int _sceneLoadedListener = 0;
};

}  // namespace tamo
