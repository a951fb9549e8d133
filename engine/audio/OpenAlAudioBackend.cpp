/*
 * Plays clips through OpenAL, with one source per voice and one 16-bit buffer shared by the voices
 * of a clip. Play finds or makes the buffer, starts a source and raises the buffer's user count.
 * Stop just halts the source; Advance later deletes ended sources, lowers the counts and sometimes
 * releases buffers without users. Device holds the context that these calls work on, so it has to
 * outlive both sources and buffers.
 */
#include "engine/audio/OpenAlAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tamo::engine {

struct OpenAlAudioBackend::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool linearModelPerSource = false;  // AL_EXT_source_distance_model

  // The context is released as current before it is destroyed, and the device closes last. The
  // null checks cover an Open that gave up halfway.
  ~Device() {
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
  }
};

namespace {

// From AL_EXT_source_distance_model, which OpenAL Soft offers.
constexpr ALenum kSourceDistanceModel = 0x200;

void Apply(ALuint source, const VoiceSettings& settings, bool perSourceModel) {
  alSourcef(source, AL_GAIN, std::max(0.f, settings.gain));
  alSourcei(source, AL_LOOPING, settings.loop ? AL_TRUE : AL_FALSE);
  if (!settings.spatial) {
    // Offset zero relative to the listener, so the sound follows it and neither distance nor
    // direction matters.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    return;
  }
  alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
  alSource3f(source, AL_POSITION, settings.position.x, settings.position.y, -settings.position.z);
  // The floor keeps the reference distance above zero. On the next line a maximum below the
  // minimum is raised to it: minimum 10 with maximum 5 gives 10.
  alSourcef(source, AL_REFERENCE_DISTANCE, std::max(0.01f, settings.minDistance));
  alSourcef(source, AL_MAX_DISTANCE, std::max(settings.minDistance, settings.maxDistance));
  alSourcef(source, AL_ROLLOFF_FACTOR, 1);
  // Without the extension, voices keep the inverse model set in Open, whatever their rolloff says.
  if (perSourceModel)
    alSourcei(source, AL_DISTANCE_MODEL,
              settings.rolloff == AudioRolloffMode::Linear ? AL_LINEAR_DISTANCE_CLAMPED
                                                           : AL_INVERSE_DISTANCE_CLAMPED);
}

std::vector<ALshort> ToShorts(const AudioClip& clip) {
  std::vector<ALshort> out(clip.samples.size());
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<ALshort>(std::lround(std::clamp(clip.samples[i], -1.f, 1.f) * 32767.f));
  return out;
}

}  // namespace

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::Open(std::string& error) {
  auto device = std::make_unique<Device>();
  device->device = alcOpenDevice(nullptr);
  if (!device->device) {
    error = "OpenAL found no output device";
    return nullptr;
  }
  // From here on a failure returns through the destructor of Device, which closes what was opened.
  device->context = alcCreateContext(device->device, nullptr);
  if (!device->context || !alcMakeContextCurrent(device->context)) {
    error = "OpenAL could not make a context on the output device";
    return nullptr;
  }
  // Needs a current context, so it is asked only after the context was made.
  device->linearModelPerSource = alIsExtensionPresent("AL_EXT_source_distance_model") == AL_TRUE;
  if (device->linearModelPerSource) alEnable(kSourceDistanceModel);
  // The model for the whole context, which decides the fading when sources cannot have their own.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return std::unique_ptr<OpenAlAudioBackend>(new OpenAlAudioBackend(std::move(device)));
}

OpenAlAudioBackend::OpenAlAudioBackend(std::unique_ptr<Device> device) : _device(std::move(device)) {
  const ALCchar* name = alcGetString(_device->device, ALC_DEVICE_SPECIFIER);
  _deviceName = name ? name : "";
}

// Sources go before buffers, since OpenAL refuses to delete a buffer that is still attached to a
// source. `_device` is destroyed after this body, so the context still exists here.
OpenAlAudioBackend::~OpenAlAudioBackend() {
  for (auto& [id, voice] : _voices) {
    alSourceStop(voice.source);
    alDeleteSources(1, &voice.source);
  }
  for (auto& [clip, buffer] : _buffers) alDeleteBuffers(1, &buffer.id);
}

unsigned OpenAlAudioBackend::BufferOf(const std::shared_ptr<const AudioClip>& clip) {
  auto it = _buffers.find(clip.get());
  if (it != _buffers.end()) return it->second.id;
  // OpenAL takes mono and stereo; a clip of more channels is not played.
  if (clip->channels != 1 && clip->channels != 2) return 0;
  ALuint id = 0;
  // Clears an error left by an earlier call, so the check below judges this upload alone.
  alGetError();
  alGenBuffers(1, &id);
  const std::vector<ALshort> pcm = ToShorts(*clip);
  alBufferData(id, clip->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(ALshort)), clip->sampleRate);
  // A failed upload is not cached, so the next Play of the clip tries again.
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &id);
    return 0;
  }
  // The entry shares ownership of the clip, so its address, the key, cannot pass to another clip
  // while the buffer exists. Users start at 0; Play adds the first.
  _buffers[clip.get()] = Buffer{clip, id, 0};
  return id;
}

void OpenAlAudioBackend::ReleaseUnusedBuffers() {
  std::erase_if(_buffers, [](auto& entry) {
    if (entry.second.users > 0) return false;
    alDeleteBuffers(1, &entry.second.id);
    return true;
  });
}

// The time goes unused, as OpenAL plays at its own pace; the call serves to collect ended voices.
void OpenAlAudioBackend::Advance(double) {
  bool freed = false;
  std::erase_if(_voices, [&](auto& entry) {
    ALint state = AL_STOPPED;
    alGetSourcei(entry.second.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED) return false;
    alDeleteSources(1, &entry.second.source);
    // The entry is still there, because ReleaseUnusedBuffers keeps buffers that have users.
    --_buffers[entry.second.clip].users;
    freed = true;
    return true;
  });
  // Buffers of clips nobody plays any more go once in a while, not on every voice's end.
  if (freed && _buffers.size() > 64) ReleaseUnusedBuffers();
}

VoiceId OpenAlAudioBackend::Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) {
  if (!clip) return 0;
  const unsigned buffer = BufferOf(clip);
  if (!buffer) return 0;
  ALuint source = 0;
  alGetError();
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return 0;  // out of hardware voices: the sound is dropped
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  Apply(source, settings, _device->linearModelPerSource);
  if (!_paused) alSourcePlay(source);
  // Ids start at 1, which leaves 0 free to mean no voice.
  const VoiceId id = _next++;
  _voices[id] = Voice{source, clip.get()};
  ++_buffers[clip.get()].users;
  // Played while paused: it starts paused and resumes with the rest.
  if (_paused) {
    // OpenAL ignores a pause on a source that is not playing, so it is started first. SetPaused
    // then finds it in the paused state and resumes it.
    alSourcePlay(source);
    alSourcePause(source);
  }
  return id;
}

void OpenAlAudioBackend::Update(VoiceId voice, const VoiceSettings& settings) {
  if (auto it = _voices.find(voice); it != _voices.end())
    Apply(it->second.source, settings, _device->linearModelPerSource);
}

void OpenAlAudioBackend::Stop(VoiceId voice) {
  // The voice stays in the map until Advance removes it, but IsPlaying already reads false.
  if (auto it = _voices.find(voice); it != _voices.end()) alSourceStop(it->second.source);
}

bool OpenAlAudioBackend::IsPlaying(VoiceId voice) const {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  // Paused counts as playing, so sources keep their voices while the output is paused.
  return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenAlAudioBackend::SetListener(Vector3 position, Vector3 forward, Vector3 up) {
  alListener3f(AL_POSITION, position.x, position.y, -position.z);
  // OpenAL expects the forward vector first, then up. A forward of (0, 0, 1) becomes (0, 0, -1).
  const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlAudioBackend::SetPaused(bool paused) {
  if (paused == _paused) return;
  _paused = paused;
  for (auto& [id, voice] : _voices) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    // The state decides: playing an ended source would start it again from the beginning, so only
    // paused ones resume.
    if (paused && state == AL_PLAYING) alSourcePause(voice.source);
    if (!paused && state == AL_PAUSED) alSourcePlay(voice.source);
  }
}

}  // namespace tamo::engine
