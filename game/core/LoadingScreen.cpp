/*
 * Runs the loading display from its first frame to its removal. Start claims the runtime's single
 * slot for the screen, draws the loader's current progress and starts a bound routine that polls
 * the loader; OnDestroy gives the slot and the scene listener back. Reaching 100% removes nothing:
 * the object goes only through Close, called directly or by the delayed routine that the loaded
 * listener starts for "MainMenu".
 */
#include "game/core/LoadingScreen.h"

#include <cmath>
#include <string>

#include "engine/core/Runtime.h"
#include "game/core/SceneLoader.h"

namespace tamo {

using engine::Routine;
using engine::Runtime;

namespace {

struct LoadingScreenState {
  engine::Ref<LoadingScreen> instance;
};

float LoaderPercent() { return SceneLoader::State().progress * 100; }

// 0.89 as a float is a hair below 0.89, so its percentage is too.
bool IsDone(float percent) { return percent + 1e-3f >= LoadingScreen::DonePercent; }

}  // namespace

LoadingScreen* LoadingScreen::instance() {
  Runtime* runtime = Runtime::CurrentOrNull();
  return runtime ? instance(*runtime) : nullptr;
}

LoadingScreen* LoadingScreen::instance(Runtime& runtime) {
  LoadingScreenState* state = runtime.GetServices().Find<LoadingScreenState>();
  return state ? state->instance.Get() : nullptr;
}

void LoadingScreen::Start() {
  LoadingScreenState& state = runtime().GetServices().Get<LoadingScreenState>();
  // A screen already being destroyed does not count, so a new one can take over before the old one
  // is gone.
  if (LoadingScreen* shown = state.instance.Get(); shown && shown != this && !shown->IsDestroying()) {
    runtime().Destroy(&Owner());
    return;
  }
  state.instance = this;
  _progress = LoaderPercent();
  ShowProgress();
  engine::RoutineOptions options;
  options.segment = engine::Segment::SlowUpdate;
  options.boundTo = this;
  _progressHandle = runtime().Routines().Start(ProgressRoutine(), std::move(options));
  _sceneLoadedListener = runtime().Scenes().AddLoadedListener(
      [self = engine::Ref<LoadingScreen>(this)](const engine::Scene& scene, engine::LoadSceneMode) {
        LoadingScreen* screen = self.Get();
        if (!screen || scene.name != "MainMenu") return;
        // Unscaled: the game speed may well be held at zero while the screen is up.
        engine::RoutineOptions later;
        later.segment = engine::Segment::RealtimeUpdate;
        later.boundTo = screen;
        screen->runtime().Routines().Start(screen->CloseLater(MainMenuCloseDelay), std::move(later));
      });
}

void LoadingScreen::OnDestroy() {
  if (_sceneLoadedListener != 0) runtime().Scenes().RemoveListener(_sceneLoadedListener);
  _sceneLoadedListener = 0;
  // The slot may already belong to a successor that took over from this screen, so it is emptied
  // only while it still names this one.
  if (LoadingScreenState* state = runtime().GetServices().Find<LoadingScreenState>();
      state && state->instance.Get() == this)
    state->instance.Reset();
}

void LoadingScreen::Close() { runtime().Destroy(&Owner()); }

Routine LoadingScreen::CloseLater(double seconds) {
  co_await engine::Seconds(seconds);
  Close();
}

Routine LoadingScreen::ProgressRoutine() {
  while (!IsDone(_progress)) {
    float loaderPercent = LoaderPercent();
    // The shown value only rises: if the loader drops from 60 to 0 for another load, the display
    // stays at 60 until the loader passes it.
    if (loaderPercent > _progress) {
      _progress = loaderPercent;
      ShowProgress();
      if (IsDone(_progress)) break;
    }
    co_await engine::NextFrame();
  }
  _progress = 100;
  ShowProgress();
  // The field itself is the countdown, so it is used up here; at zero or below the routine ends at
  // once.
  while (WaitSecondsAfterDone > 0) {
    co_await engine::NextFrame();
    WaitSecondsAfterDone -= static_cast<float>(runtime().Routines().DeltaTime(engine::Segment::SlowUpdate));
  }
}

// The label and the fill show the same share, from the first frame on.
void LoadingScreen::ShowProgress() {
  // The label rounds while the fill does not: 42.6 shows as "43%" with a fill of 0.426. A
  // reference that is not set is skipped.
  if (engine::Text* label = ProgressText.Get()) label->text = std::to_string(std::lround(_progress)) + "%";
  if (engine::Image* fill = FillImage.Get()) fill->SetFillAmount(_progress / 100);
}

}  // namespace tamo
