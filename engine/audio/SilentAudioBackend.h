#pragma once

#include <unordered_map>

#include "engine/audio/AudioBackend.h"

namespace tamo::engine {

// Sound for devices without output (servers, tests, machines without a sound card): nothing
// is heard, but time is kept, so a voice plays for exactly its clip's length (a looping one
// until stopped) and pausing holds it.
class SilentAudioBackend : public AudioBackend {
 public:
  const char* Name() const override { return "silent"; }
  void Advance(double now) override;
  VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) override;
  void Update(VoiceId voice, const VoiceSettings& settings) override;
  void Stop(VoiceId voice) override;
  bool IsPlaying(VoiceId voice) const override { return _voices.contains(voice); }
  void SetListener(Vector3, Vector3, Vector3) override {}
  void SetPaused(bool paused) override { _paused = paused; }

  bool Paused() const { return _paused; }
  std::size_t PlayingCount() const { return _voices.size(); }

 private:
  struct Voice {
    double length = 0;
    double played = 0;
    bool loop = false;
  };
  std::unordered_map<VoiceId, Voice> _voices;
  VoiceId _next = 1;
  double _now = 0;
  bool _paused = false;
};

}  // namespace tamo::engine
