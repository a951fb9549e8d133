#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "game/audio/AudioComponents.h"
#include "game/audio/GameSoundsController.h"
#include "game/core/Debug.h"

namespace tamo::audiotest {

inline constexpr double kFrame = 1.0 / 60.0;

inline std::string ContentRoot() { return std::string(TAMO_SOURCE_DIR) + "/content"; }

inline engine::RuntimeConfig Config(std::uint64_t seed, std::filesystem::path prefs = {},
                                    std::string content = ContentRoot()) {
  engine::RuntimeConfig config;
  config.seed = seed;
  config.contentRoot = std::move(content);
  config.preferencesFile = std::move(prefs);
  return config;
}

// A silent clip of the given length, made in code.
inline Audio::Clip MakeClip(const std::string& name, double seconds) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  clip->sampleRate = 1000;
  clip->channels = 1;
  clip->samples.assign(static_cast<std::size_t>(seconds * 1000), 0.f);
  return clip;
}

inline Audio::SoundSet MakeSet(const std::string& name, std::vector<Audio::Clip> clips, float volume = 1) {
  Audio::SoundSet set;
  set._soundName = name;
  set._audioClips = std::move(clips);
  set._volume = volume;
  return set;
}

// One device whose sound is written down by a recording back end, with the game's audio
// components registered and its log captured.
struct SoundDevice {
  explicit SoundDevice(engine::RuntimeConfig config = Config(1)) : runtime(std::move(config)) {
    engine::Runtime::Scope scope(runtime);
    Debug::Initialize();
    RegisterAudioComponents(runtime.Content().Types());
  }

  engine::Runtime runtime;
  engine::LogCapture log{runtime.Log()};
  engine::RecordingAudioBackend& backend =
      engine::AudioSystem::Of(runtime).UseBackend(std::make_unique<engine::RecordingAudioBackend>());

  // A controller made in code: `configure` sets its fields before it wakes; it starts (and
  // makes its pools) with the next frame, which this steps.
  template <class C>
  C* Make(const std::function<void(C&)>& configure = {}) {
    engine::Runtime::Scope scope(runtime);
    runtime.BeginConstruction();
    C* controller = runtime.CreateObject("Sounds")->AddComponent<C>();
    if (configure) configure(*controller);
    runtime.EndConstruction();
    Step();
    return controller;
  }
  // The shipped game controller (templates, mixer and sound sets from content), started.
  Audio::GameSoundsController* MakeShippedGame() {
    engine::Runtime::Scope scope(runtime);
    engine::SceneObject* object = runtime.Content().Instantiate("audio/templates/GameSounds");
    Step();
    return object ? object->GetComponent<Audio::GameSoundsController>() : nullptr;
  }
  engine::AudioListener* MakeListener(engine::Vector3 at) {
    engine::SceneObject* object = runtime.CreateObject("Listener");
    object->GetTransform().SetPosition(at);
    return object->AddComponent<engine::AudioListener>();
  }
  void Step(int frames = 1) { runtime.StepFrames(frames, kFrame); }
  // Runs a static call of the audio controllers on this device.
  template <class F>
  void Do(F&& call) {
    engine::Runtime::Scope scope(runtime);
    call();
  }
  std::size_t Plays() const { return backend.Plays().size(); }
  const engine::RecordingAudioBackend::Played& Last() const { return backend.Plays().back(); }
};

}  // namespace tamo::audiotest
