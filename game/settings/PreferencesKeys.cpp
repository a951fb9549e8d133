#include "game/settings/PreferencesKeys.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "engine/prefs/PreferencesStore.h"

namespace tamo {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<bool> ParseBoolText(std::string_view text) {
  auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  if (EqualsIgnoringCase(text, "True")) return true;
  if (EqualsIgnoringCase(text, "False")) return false;
  return std::nullopt;
}

}  // namespace

const char* BoolText(bool value) { return value ? "True" : "False"; }

std::optional<bool> ReadStoredBool(const engine::PreferencesStore& store, std::string_view name) {
  if (!store.HasKey(name)) return std::nullopt;
  return ParseBoolText(store.GetString(name));
}

bool ReadBool(const engine::PreferencesStore& store, const PreferenceKey<bool>& key) {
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
