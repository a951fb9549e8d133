/*
 * Makes sound by adding tones and filtered noise onto a buffer of samples and turns the result
 * into a WAV file in memory. Layers are summed without a limit, so Finish has to run after the
 * last of them to set the peak and fade the end. WavBytes then writes a 44-byte header and the
 * samples as 16-bit numbers.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tamo::soundgen {

float Noise::Next() {
  // xorshift32: small, and the same everywhere.
  _state ^= _state << 13;
  _state ^= _state >> 17;
  _state ^= _state << 5;
  // Dividing by 2 to the 31st maps the state to 0 to 2, then to -1 to 1: 3221225472 gives 0.5. The
  // state must not be zero, as the shifts above would keep it there.
  return static_cast<float>(_state) / 2147483648.f - 1.f;
}

void AddTone(Sound& sound, double at, double seconds, double fromHz, double toHz, float gain, double decay,
             int harmonics) {
  const auto start = static_cast<std::size_t>(at * SampleRate);
  const auto count = static_cast<std::size_t>(seconds * SampleRate);
  double phase = 0;
  // A layer that reaches past the end of the buffer is cut off there; the buffer never grows.
  for (std::size_t i = 0; i < count && start + i < sound.samples.size(); ++i) {
    const double t = static_cast<double>(i) / SampleRate;
    const double hz = fromHz + (toHz - fromHz) * (t / seconds);
    // Adding up the phase keeps the wave unbroken while the pitch slides. Halfway from 900 to 250
    // Hz the step is that of 575 Hz.
    phase += 2 * std::numbers::pi * hz / SampleRate;
    double value = 0;
    for (int h = 1; h <= harmonics; ++h) value += std::sin(phase * h) / h;
    // Rises from zero over 4 milliseconds, since an abrupt start would click.
    const double attack = std::min(1.0, t / 0.004);
    sound.samples[start + i] += static_cast<float>(value * gain * attack * std::exp(-t * decay));
  }
}

void AddNoise(Sound& sound, double at, double seconds, float gain, double decay, float brightness,
              Noise& noise) {
  const auto start = static_cast<std::size_t>(at * SampleRate);
  const auto count = static_cast<std::size_t>(seconds * SampleRate);
  float low = 0;
  for (std::size_t i = 0; i < count && start + i < sound.samples.size(); ++i) {
    const double t = static_cast<double>(i) / SampleRate;
    // A one-pole low-pass filter: brightness 1 passes the noise as it is, while 0.08 follows it
    // slowly and keeps mostly the low part.
    low += brightness * (noise.Next() - low);
    const double attack = std::min(1.0, t / 0.002);
    sound.samples[start + i] += static_cast<float>(low * gain * attack * std::exp(-t * decay));
  }
}

void Finish(Sound& sound, float peak) {
  float loudest = 0;
  for (float s : sound.samples) loudest = std::max(loudest, std::fabs(s));
  // A silent buffer is left alone, which avoids dividing by zero. With a loudest sample of 1.6 and
  // a peak of 0.8, everything is halved.
  if (loudest > 0)
    for (float& s : sound.samples) s *= peak / loudest;
  // Fades over the last 1/200 second, or the whole of a shorter sound, and brings the final sample
  // to exactly zero.
  const std::size_t fade = std::min<std::size_t>(sound.samples.size(), SampleRate / 200);
  for (std::size_t i = 0; i < fade; ++i)
    sound.samples[sound.samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
}

namespace {

// Lowest byte first, as WAV requires: 0x0102 in two bytes becomes 02 01.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> WavBytes(const Sound& sound) {
  const auto dataBytes = static_cast<std::uint32_t>(sound.samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  for (char c : std::string("RIFF")) out.push_back(static_cast<std::uint8_t>(c));
  // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44.
  Put(out, 36 + dataBytes, 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<std::uint8_t>(c));
  Put(out, 16, 4);              // format chunk size
  Put(out, 1, 2);               // PCM
  Put(out, 1, 2);               // mono
  Put(out, SampleRate, 4);      // frames a second
  Put(out, SampleRate * 2, 4);  // bytes a second
  Put(out, 2, 2);               // bytes a frame
  Put(out, 16, 2);              // bits a sample
  for (char c : std::string("data")) out.push_back(static_cast<std::uint8_t>(c));
  Put(out, dataBytes, 4);
  for (float s : sound.samples) {
    // Clamping comes before the conversion so that a sample beyond 1 cannot wrap round to the
    // other sign.
    const auto value = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.f, 1.f) * 32767.f));
    Put(out, static_cast<std::uint16_t>(value), 2);
  }
  return out;
}

}  // namespace tamo::soundgen
