#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamo::engine {

class AudioMixer;

// A group of a mixer: sources that name it are heard through its volume parameter.
struct AudioMixerGroup {
  std::string name;
  std::string volumeParameter;  // the exposed parameter, in decibels, that sets the group's volume
  AudioMixer* audioMixer = nullptr;
};

// The device's mixer: named groups and the volume parameters they expose, in decibels
// (0 dB is full volume; a group's gain is 10^(dB/20)). Groups are added once and live as long
// as the mixer, so a group pointer stays valid for the device's life.
class AudioMixer {
 public:
  // The group of that name, made with `volumeParameter` when missing (an existing group keeps
  // its parameter). Parameters start at 0 dB.
  AudioMixerGroup& AddGroup(const std::string& name, const std::string& volumeParameter);
  AudioMixerGroup* FindGroup(std::string_view name);
  const std::vector<std::unique_ptr<AudioMixerGroup>>& Groups() const { return _groups; }

  // Reads {"groups": [{"name": "Music", "volumeParameter": "MusicVolume"}, ...]} into the mixer.
  // False, with a message naming `file` and the JSON path, on a malformed layout.
  bool Configure(const nlohmann::json& layout, const std::string& file, std::string& error);

  // False when no group exposes the parameter, or for a value that is not a finite number.
  bool SetFloat(std::string_view parameter, float decibels);
  std::optional<float> GetFloat(std::string_view parameter) const;
  // The linear gain of a group (1 for none).
  float Gain(const AudioMixerGroup* group) const;

 private:
  std::vector<std::unique_ptr<AudioMixerGroup>> _groups;
  std::map<std::string, float, std::less<>> _parameters;
};

}  // namespace tamo::engine
