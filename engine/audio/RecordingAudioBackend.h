#pragma once

#include <string>
#include <vector>

#include "engine/audio/SilentAudioBackend.h"

namespace tamo::engine {

// A silent back end that also writes down what it was asked to play, for tests: each voice
// started (its clip, settings and the time), each stop, and the listener's last placement.
class RecordingAudioBackend : public SilentAudioBackend {
 public:
  struct Played {
    VoiceId voice = 0;
    std::string clip;  // the clip's name (its content address)
    VoiceSettings settings;
    double at = 0;
  };

  const char* Name() const override { return "recording"; }
  void Advance(double now) override;
  VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) override;
  void Update(VoiceId voice, const VoiceSettings& settings) override;
  void Stop(VoiceId voice) override;
  void SetListener(Vector3 position, Vector3 forward, Vector3 up) override;

  const std::vector<Played>& Plays() const { return _plays; }
  const std::vector<VoiceId>& Stops() const { return _stops; }
  // The settings a voice was last given (at its start or by an update).
  const VoiceSettings* Latest(VoiceId voice) const;
  Vector3 ListenerPosition() const { return _listener; }
  void Clear() {
    _plays.clear();
    _stops.clear();
  }

 private:
  std::vector<Played> _plays;
  std::vector<VoiceId> _stops;
  Vector3 _listener;
  double _now = 0;
};

}  // namespace tamo::engine
