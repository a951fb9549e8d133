/*
 * Fills and empties the device's one set of sound callbacks. A later Bind replaces the owner and
 * all three callbacks.
 */
#include "game/audio/SoundPort.h"

#include <utility>

#include "engine/core/Runtime.h"

namespace tamo {

SoundPort& SoundPort::Of(engine::Runtime& runtime) { return runtime.GetServices().Get<SoundPort>(); }

void SoundPort::Bind(engine::Runtime& runtime, engine::Object& owner, PlayAt sfx, PlayAtListener atListener,
                     PlayAtListener menu) {
  SoundPort& sink = Of(runtime);
  sink.owner = &owner;
  sink.playSfxSound = std::move(sfx);
  sink.playSfxAtListener = std::move(atListener);
  sink.playMenuSound = std::move(menu);
}

void SoundPort::Unbind(engine::Runtime& runtime, const engine::Object& owner) {
  SoundPort& sink = Of(runtime);
  // An older controller that goes away after a newer one has bound must not silence the newer.
  if (sink.owner.Id() != owner.Id()) return;
  sink = SoundPort{};
}

}  // namespace tamo
