/*
 * Puts the player's interface size on the GUI canvases without letting repeated changes pile up.
 * Apply reads the stored factor and, for each canvas that exists, has Scale compute from the
 * authored values remembered in InterfaceScaleState, not from the canvas's current ones. Set
 * writes the preference first and then calls Apply, which reads it back.
 */
#include "game/gui/windows/InterfaceScale.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/ui/Canvas.h"
#include "game/gui/GuiManager.h"
#include "game/settings/PreferencesKeys.h"

namespace tamo::UGUI {
namespace {

// A canvas's own scaling, as authored, taken the first time the player's size is put on it.
struct AuthoredScaling {
  engine::Ref<engine::Canvas> canvas;
  float scaleFactor = 1;
  engine::Vector2 referenceResolution;
  float referenceDpi = 96;
};

// Lives among the runtime's services, so the remembered values do not depend on any one component
// staying alive.
struct InterfaceScaleState {
  std::vector<AuthoredScaling> authored;

  // The first call for a canvas records its present values, so it has to come before any scaling
  // of that canvas. The returned reference points into the vector and is good only until the next
  // call, which may erase or add entries.
  const AuthoredScaling& Of(engine::Canvas& canvas) {
    std::erase_if(authored, [](const AuthoredScaling& entry) { return !entry.canvas.Get(); });
    for (const AuthoredScaling& entry : authored)
      if (entry.canvas.Get() == &canvas) return entry;
    authored.push_back({engine::Ref<engine::Canvas>(&canvas), canvas.scaleFactor, canvas.referenceResolution,
                        canvas.referenceDpi});
    return authored.back();
  }
};

void Scale(engine::Canvas& canvas, const AuthoredScaling& base, float scale) {
  // Each mode grows by the same factor: more pixels per unit, or fewer units per screen.
  canvas.scaleFactor = base.scaleFactor * scale;
  // At a factor of 1.5 a reference width of 1920 becomes 1280, so each unit covers more of the
  // screen.
  canvas.referenceResolution = base.referenceResolution / scale;
  canvas.referenceDpi = base.referenceDpi / scale;
}

}  // namespace

float InterfaceScale::Stored(engine::Runtime& runtime) {
  const float stored = ReadFloat(runtime.Prefs(), PreferencesKeys::UiScale);
  // Tested before the clamp, because std::clamp would let a NaN through.
  if (!std::isfinite(stored)) return PreferencesKeys::UiScale.whenAbsent;
  return std::clamp(stored, PreferencesKeys::UiScaleMin, PreferencesKeys::UiScaleMax);
}

void InterfaceScale::Set(engine::Runtime& runtime, float scale) {
  // A value that is not a finite number leaves both the preference and the canvases unchanged.
  if (!std::isfinite(scale)) return;
  engine::PreferencesStore& prefs = runtime.Prefs();
  prefs.SetFloat(PreferencesKeys::UiScale.name,
                 std::clamp(scale, PreferencesKeys::UiScaleMin, PreferencesKeys::UiScaleMax));
  prefs.Save();
  Apply(runtime);
}

void InterfaceScale::Apply(engine::Runtime& runtime) {
  GuiManager* gui = GuiManager::Instance(runtime);
  if (!gui) return;
  const float scale = Stored(runtime);
  InterfaceScaleState& state = runtime.GetServices().Get<InterfaceScaleState>();
  for (const engine::Ref<engine::Canvas>* ref :
       {&gui->MenuCanvas, &gui->MenuOverlayCanvas, &gui->WindowCanvas, &gui->PopUpCanvas,
        &gui->HUDOverlayCanvas, &gui->HUDControlsCanvas, &gui->AlwaysOnTopCanvas})
    if (engine::Canvas* canvas = ref->Get()) Scale(*canvas, state.Of(*canvas), scale);
}

void InterfaceScale::Start() { Apply(runtime()); }

}  // namespace tamo::UGUI
