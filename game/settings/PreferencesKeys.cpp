/*
 * Reads and writes typed settings in the preferences store. Booleans travel as text, written by
 * BoolText and read back through ParseBoolText, while ints and floats use the store's own typed
 * getters with the key's default.
 */
#include "game/settings/PreferencesKeys.h"

#include <algorithm>
#include <boost/algorithm/string/predicate.hpp>
#include <cctype>
#include <optional>

#include "engine/core/TextTools.h"
#include "engine/prefs/PreferencesStore.h"

namespace tamo {
namespace {

// The empty result keeps unknown text apart from a stored false: " false " gives false, but "1"
// gives nothing.
std::optional<bool> ParseBoolText(std::string_view text) {
  text = engine::TrimmedView(text);
  if (boost::algorithm::iequals(text, "True")) return true;
  if (boost::algorithm::iequals(text, "False")) return false;
  return std::nullopt;
}

}  // namespace

const char* BoolText(bool value) { return value ? "True" : "False"; }

std::optional<bool> ReadStoredBool(const engine::PreferencesStore& store, std::string_view name) {
  if (!store.HasKey(name)) return std::nullopt;
  return ParseBoolText(store.GetString(name));
}

bool ReadBool(const engine::PreferencesStore& store, const PreferenceKey<bool>& key) {
  // A stored false is still a value and wins over the default; with a default of true, only
  // absence or unknown text gives true here besides "True" itself.
  return ReadStoredBool(store, key.name).value_or(key.whenAbsent);
}

void WriteBool(engine::PreferencesStore& store, const PreferenceKey<bool>& key, bool value) {
  store.SetString(key.name, BoolText(value));
}

int ReadInt(const engine::PreferencesStore& store, const PreferenceKey<int>& key) {
  return store.GetInt(key.name, key.whenAbsent);
}

float ReadFloat(const engine::PreferencesStore& store, const PreferenceKey<float>& key) {
  return store.GetFloat(key.name, key.whenAbsent);
}

}  // namespace tamo
