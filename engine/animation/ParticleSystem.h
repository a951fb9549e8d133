#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

namespace tamo::engine {

class ComponentTypes;

// A particle effect as the simulation sees it: it plays for its main duration of game
// time once started. Headless there is nothing to emit; a renderer draws the particles of
// the systems that are playing. Deactivating its object stops it.
class ParticleSystem : public Behaviour {
 public:
  float duration = 1;  // the main duration, in seconds of game time

  // Starts playing, unless it is playing already.
  void Play();
  void Stop();
  // Started and not yet past its duration.
  bool IsPlaying() const;
  // Game time of the last Play, and how often it was started (for a renderer's bursts).
  double StartTime() const { return _startTime; }
  std::uint32_t PlayCount() const { return _playCount; }

  void OnDisable() override { Stop(); }

 private:
  bool _playing = false;
  double _startTime = 0;
  std::uint32_t _playCount = 0;
};

// Names the particle system for content: "ParticleSystem" (duration).
void RegisterParticleComponents(ComponentTypes& types);

}  // namespace tamo::engine
