/*
 * Tracks a particle effect as a start time checked against the game clock, so no per-frame update
 * is needed.
 */
#include "engine/animation/ParticleSystem.h"

#include "engine/content/ComponentTypes.h"
#include "engine/core/Runtime.h"

namespace tamo::engine {

void ParticleSystem::Play() {
  if (IsPlaying()) return;  // a playing system carries on
  _playing = true;
  _startTime = runtime().Clock().Time();
  ++_playCount;
}

void ParticleSystem::Stop() { _playing = false; }

bool ParticleSystem::IsPlaying() const {
  // The flag stays set after a natural end; the time test is what ends the effect, at exactly
  // `duration`.
  return _playing && runtime().Clock().Time() - _startTime < static_cast<double>(duration);
}

void RegisterParticleComponents(ComponentTypes& types) {
  types.Register<ParticleSystem>("ParticleSystem").Field("duration", &ParticleSystem::duration);
}

}  // namespace tamo::engine
