#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Object.h"

namespace tamo::engine {

class AudioListener;
class AudioSource;
class Runtime;

// The sound of one device: its back end, its mixer and its clips. Made on first use; the
// runtime's configuration picks the back end (RuntimeConfig::audioDevice): OpenAL on the
// sound card when asked for and one opens, else the silent back end, with one warning saying
// why. Tests may put a back end of their own in place (UseBackend) before anything plays.
//
// Each frame it tells the back end the time first, so ended sounds read as ended from the
// frame's start, and at the end of the frame moves the listener and the playing sources.
class AudioSystem {
 public:
  AudioSystem() = default;
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem& Of(Runtime& runtime);
  static AudioSystem* Find(Runtime& runtime);

  AudioBackend& Backend() { return *_backend; }
  // Replaces the back end; what the old one played is gone.
  template <class B>
  B& UseBackend(std::unique_ptr<B> backend) {
    B& kept = *backend;
    Replace(std::move(backend));
    return kept;
  }

  AudioMixer& Mixer() { return _mixer; }
  // Configures the mixer from a record, once per address; false (logged) when it is bad.
  bool LoadMixer(const std::string& address);

  // A clip by content address, decoded once and shared. A missing or damaged file is logged
  // once, naming its path, and gives null every time.
  std::shared_ptr<const AudioClip> LoadClip(const std::string& address);

  bool Paused() const { return _paused; }
  void SetPaused(bool paused);

  // The listener heard from: the first enabled one whose object is active, or null.
  AudioListener* CurrentListener() const;

  // Sources tell the system when they start and stop playing.
  void AddPlaying(AudioSource& source);

 private:
  void Attach(Runtime& runtime);
  void Replace(std::unique_ptr<AudioBackend> backend);
  void EndOfFrame();

  Runtime* _runtime = nullptr;
  std::unique_ptr<AudioBackend> _backend;
  AudioMixer _mixer;
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> _clips;  // null: failed
  std::map<std::string, bool, std::less<>> _mixers;
  std::vector<Ref<AudioSource>> _playing;
  bool _paused = false;
  int _startHook = 0;
  int _endHook = 0;
};

}  // namespace tamo::engine
