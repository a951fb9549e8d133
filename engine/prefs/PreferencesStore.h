#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/LogSink.h"
#include "engine/prefs/DurableFile.h"

namespace tamo::engine {

// Keyed ints, floats and strings that survive between runs, kept in one JSON file:
//   {"version": 1, "values": {"key": {"int": 3}, "other": {"float": 1.5}, "name": {"string": "x"}}}
// Each value names its type, so an int and a float stay apart on reload; floats are
// written so that they read back bit for bit.
// Reading is lenient (a key of another type reads as the default); the file is written
// only by Save, which replaces it whole, so a crash leaves the previous version intact.
// An empty file path keeps the preferences in memory only.
class PreferencesStore {
 public:
  using SaveObserver = std::function<void(SaveStage)>;

  // Loads the file, first removing the temporary files of saves that were interrupted. A
  // missing file is an empty store; a damaged one is reported, kept aside as
  // "<name>.damaged-<N>" and the store starts empty.
  PreferencesStore(std::filesystem::path file, LogSink& log);
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;

  const std::filesystem::path& File() const { return _file; }

  bool HasKey(std::string_view key) const;
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.f) const;
  std::string GetString(std::string_view key, const std::string& defaultValue = "") const;

  // A key holds one type: setting another type replaces it. Keys must be non-empty
  // UTF-8 and texts UTF-8 (the file is JSON), floats finite (JSON has no NaN or
  // infinity); anything else is refused and logged.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string value);
  void DeleteKey(std::string_view key);
  void DeleteAll();
  size_t Count() const { return _values.size(); }

  // Writes the store (temporary file, fsync, rename, fsync of the folder), creating the
  // folder when missing. On failure it logs, returns false and keeps the values.
  bool Save();

  // Told of each stage a Save reaches; for fault-injection tests and tools that need to
  // stop a save at a given point. Not for game code.
  void SetSaveObserver(SaveObserver observer) { _saveObserver = std::move(observer); }

 private:
  using Value = std::variant<int, float, std::string>;

  void Load();
  void RemoveLeftovers();
  void KeepAside(const std::string& problem);
  bool CheckKey(std::string_view key) const;
  void Refuse(std::string_view key, const std::string& why) const;

  std::filesystem::path _file;
  LogSink* _log;
  std::map<std::string, Value, std::less<>> _values;
  SaveObserver _saveObserver;
  // The file on disk could not be read or kept aside: a save must not replace it unseen.
  bool _protectFile = false;
};

}  // namespace tamo::engine
