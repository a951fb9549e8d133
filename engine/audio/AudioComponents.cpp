/*
 * Maps the field names used in content to AudioSource members, and registers AudioListener by name
 * alone because it has no authored fields.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioSource.h"
#include "engine/content/ComponentTypes.h"

namespace tamo::engine {

void RegisterAudioComponents(ComponentTypes& types) {
  // "clip" fills the address string, not the clip itself, which AudioSource loads in Awake. The
  // rolloff mode is written as one of two names.
  types.Register<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::clipAddress)
      .Field("volume", &AudioSource::volume)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("rolloffMode", &AudioSource::rolloffMode,
             {{"Logarithmic", AudioRolloffMode::Logarithmic}, {"Linear", AudioRolloffMode::Linear}})
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup);
  types.Register<AudioListener>("AudioListener");
}

}  // namespace tamo::engine
