#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/LogSink.h"

namespace tamo::engine {

// Keyed ints, floats and strings that survive between runs, kept in one JSON file.
// Reading is lenient (a key of another type reads as the default); the file is written
// only by Save, which replaces it whole, so a crash leaves the previous version intact.
class PreferencesStore {
 public:
  // Loads the file. A missing file is an empty store; a damaged one is reported, kept
  // aside as "<name>.damaged-<N>" and the store starts empty.
  PreferencesStore(std::filesystem::path file, LogSink& log);
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;

  const std::filesystem::path& File() const { return _file; }

  bool HasKey(std::string_view key) const;
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.f) const;
  std::string GetString(std::string_view key, const std::string& defaultValue = "") const;

  // A key holds one type: setting another type replaces it. Keys and texts must be
  // UTF-8 (the file is JSON); anything else is refused and logged.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string value);
  void DeleteKey(std::string_view key);
  void DeleteAll();
  size_t Count() const { return _values.size(); }

  // Writes the store (temporary file, fsync, rename, fsync of the folder), creating the
  // folder when missing. On failure it logs, returns false and keeps the values.
  bool Save();

 private:
  using Value = std::variant<int, float, std::string>;

  void Load();
  void KeepAside(const std::string& problem);
  bool CheckKey(std::string_view key) const;
  bool SaveFailed(const std::string& what, int error) const;

  std::filesystem::path _file;
  LogSink* _log;
  std::map<std::string, Value, std::less<>> _values;
};

}  // namespace tamo::engine
