#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"

namespace tamo::engine {

// Sound through OpenAL Soft on the system's default output. One OpenAL buffer per clip
// (kept while the clip is in use), one OpenAL source per voice, freed once it stops.
// The world is left-handed and OpenAL right-handed: z flips on the way in.
class OpenAlAudioBackend : public AudioBackend {
 public:
  // Opens the default device; null, with the reason in `error`, when none opens.
  static std::unique_ptr<OpenAlAudioBackend> Open(std::string& error);
  ~OpenAlAudioBackend() override;

  const char* Name() const override { return "openal"; }
  // The device's own name, as OpenAL reports it.
  const std::string& DeviceName() const { return _deviceName; }
  void Advance(double now) override;
  VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) override;
  void Update(VoiceId voice, const VoiceSettings& settings) override;
  void Stop(VoiceId voice) override;
  bool IsPlaying(VoiceId voice) const override;
  void SetListener(Vector3 position, Vector3 forward, Vector3 up) override;
  void SetPaused(bool paused) override;

 private:
  struct Device;
  explicit OpenAlAudioBackend(std::unique_ptr<Device> device);
  unsigned BufferOf(const std::shared_ptr<const AudioClip>& clip);
  void ReleaseUnusedBuffers();

  std::unique_ptr<Device> _device;
  std::string _deviceName;
  struct Buffer {
    std::shared_ptr<const AudioClip> clip;
    unsigned id = 0;
    int users = 0;
  };
  std::unordered_map<const AudioClip*, Buffer> _buffers;
  struct Voice {
    unsigned source = 0;
    const AudioClip* clip = nullptr;
  };
  std::unordered_map<VoiceId, Voice> _voices;
  VoiceId _next = 1;
  bool _paused = false;
};

}  // namespace tamo::engine
