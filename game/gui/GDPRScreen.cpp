/*
 * Keeps the current consent screen in the runtime's services, so each runtime has its own; a
 * screen being destroyed is no longer handed out.
 */
#include "game/gui/GDPRScreen.h"

#include "engine/core/Runtime.h"

namespace tamo::UGUI {
namespace {
struct GDPRScreenState {
  engine::Ref<GDPRScreen> instance;
};
}  // namespace

GDPRScreen* GDPRScreen::Instance(engine::Runtime& runtime) {
  GDPRScreenState* state = runtime.GetServices().Find<GDPRScreenState>();
  GDPRScreen* screen = state ? state->instance.Get() : nullptr;
  return screen && !screen->IsDestroying() ? screen : nullptr;
}

void GDPRScreen::Awake() { runtime().GetServices().Get<GDPRScreenState>().instance = this; }

void GDPRScreen::OnDestroy() {
  GDPRScreenState& state = runtime().GetServices().Get<GDPRScreenState>();
  // If another screen has woken since, the entry is that screen's and must stay.
  if (state.instance.Get() == this) state.instance = {};
}

}  // namespace tamo::UGUI
