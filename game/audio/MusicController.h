#pragma once

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"

namespace tamo::Audio {

class MusicController;

// The music of one device: its controller, source and template. Cleared when the game quits.
struct MusicState {
  engine::Ref<MusicController> _Instance;
  engine::Ref<engine::AudioSource> _currentAudioSource;
  std::string _currentTemplate;
  int quitHook = 0;

  static MusicState& Of(engine::Runtime& runtime);
};

// Owns the background music source. The newest controller wins (an older one's object is
// destroyed). The music either sits on the controller's object (or a child), or is made from
// `audioTemplate` the first time it is asked for, under the object kept across scene loads.
class MusicController : public engine::Behaviour {
 public:
  // The object kept across scene loads that a music copy made from the template goes under.
  static constexpr const char* PersistentRootName = "PersistentRoot";

  std::string audioTemplate;  // template address of an object with the music source
  // Whether the music starts with the controller: how a scene asks for music.
  bool playOnStart = false;

  static void PlayMusic();
  static void StopMusic();
  // Starts the music source (unless it plays already), or makes it from the template.
  virtual void AddMusic();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

}  // namespace tamo::Audio
