/*
 * Keeps the device's sound callbacks in a runtime service, where Bind overwrites the earlier
 * owner's set.
 */
#include "game/match/MatchManagerSounds.h"

#include <utility>

#include "engine/core/Runtime.h"

namespace tamo {

MatchSoundSink& MatchSoundSink::Of(engine::Runtime& runtime) {
  return runtime.GetServices().Get<MatchSoundSink>();
}

void MatchSoundSink::Bind(engine::Runtime& runtime, engine::Object& owner, PlayAt sfx,
                          PlayAtListener atListener, PlayAtListener menu) {
  MatchSoundSink& sink = Of(runtime);
  sink.owner = &owner;
  sink.playSfxSound = std::move(sfx);
  sink.playSfxAtListener = std::move(atListener);
  sink.playMenuSound = std::move(menu);
}

void MatchSoundSink::Unbind(engine::Runtime& runtime, const engine::Object& owner) {
  MatchSoundSink& sink = Of(runtime);
  // If B binds before A unbinds, A's late call finds B's id and leaves B's callbacks in place.
  if (sink.owner.Id() != owner.Id()) return;
  sink = MatchSoundSink{};
}

}  // namespace tamo
