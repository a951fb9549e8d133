/*
 * Keeps named groups and a table of decibel values, and turns a group's value into a linear gain.
 * Configure checks a JSON layout and passes its entries to AddGroup. A group stores just the name
 * of its parameter and Gain looks the value up on each call, so one SetFloat changes every group
 * that shares the parameter.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>

namespace tamo::engine {

AudioMixerGroup& AudioMixer::AddGroup(const std::string& name, const std::string& volumeParameter) {
  if (AudioMixerGroup* existing = FindGroup(name)) return *existing;
  auto group = std::make_unique<AudioMixerGroup>(AudioMixerGroup{name, volumeParameter, this});
  // Leaves an existing value alone, so a second group on the same parameter does not reset it to 0
  // dB.
  _parameters.try_emplace(volumeParameter, 0.f);
  _groups.push_back(std::move(group));
  return *_groups.back();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) {
  for (auto& group : _groups)
    if (group->name == name) return group.get();
  return nullptr;
}

bool AudioMixer::Configure(const nlohmann::json& layout, const std::string& file, std::string& error) {
  auto fail = [&](const std::string& path, const std::string& problem) {
    error = file + ": " + path + ": " + problem;
    return false;
  };
  if (!layout.is_object() || !layout.contains("groups") || !layout["groups"].is_array())
    return fail("/groups", "expected an array of groups");
  const nlohmann::json& groups = layout["groups"];
  // All entries are checked before the first one is added, so a bad layout leaves the mixer as it
  // was.
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const std::string path = "/groups/" + std::to_string(i);
    const nlohmann::json& group = groups[i];
    for (const char* key : {"name", "volumeParameter"})
      if (!group.is_object() || !group.contains(key) || !group[key].is_string() ||
          group[key].get_ref<const std::string&>().empty())
        return fail(path, std::string("needs a non-empty text '") + key + "'");
  }
  for (const nlohmann::json& group : groups)
    AddGroup(group["name"].get<std::string>(), group["volumeParameter"].get<std::string>());
  return true;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
  auto it = _parameters.find(parameter);
  // An infinity or NaN stored here would spread through Gain into the voices' settings.
  if (it == _parameters.end() || !std::isfinite(decibels)) return false;
  it->second = decibels;
  return true;
}

std::optional<float> AudioMixer::GetFloat(std::string_view parameter) const {
  auto it = _parameters.find(parameter);
  if (it == _parameters.end()) return std::nullopt;
  return it->second;
}

float AudioMixer::Gain(const AudioMixerGroup* group) const {
  if (!group) return 1;
  const std::optional<float> decibels = GetFloat(group->volumeParameter);
  // -20 dB gives 10^-1 = 0.1 and 0 dB gives 1.
  return decibels ? std::pow(10.f, *decibels / 20.f) : 1.f;
}

}  // namespace tamo::engine
