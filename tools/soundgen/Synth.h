#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamo::soundgen {

inline constexpr int SampleRate = 22050;

// A mono sound being written: float samples, mixed into by the voices below.
struct Sound {
  std::vector<float> samples;
  explicit Sound(double seconds) : samples(static_cast<std::size_t>(seconds * SampleRate), 0.f) {}
};

// The same seed gives the same noise on every machine (no library random source).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : _state(seed ? seed : 1) {}
  float Next();  // uniform in -1..1

 private:
  std::uint32_t _state;
};

// A tone gliding from `fromHz` to `toHz` with an exponential decay, starting `at` seconds in.
void AddTone(Sound& sound, double at, double seconds, double fromHz, double toHz, float gain, double decay,
             int harmonics = 1);
// Noise through a one-pole low-pass (`brightness` 0..1), decaying, starting `at` seconds in.
void AddNoise(Sound& sound, double at, double seconds, float gain, double decay, float brightness,
              Noise& noise);
// Scales the sound so its loudest sample sits at `peak`, and fades the last few ms out.
void Finish(Sound& sound, float peak);

// 16-bit mono PCM WAV bytes of a sound.
std::vector<std::uint8_t> WavBytes(const Sound& sound);

}  // namespace tamo::soundgen
