/*
 * Holds a typed key/value table in memory and moves it to and from a JSON file. Construction runs
 * Load, which clears leftovers of interrupted saves, decodes the text into a separate map and
 * adopts that map when every entry passes. The setters turn away what JSON cannot carry, and Save
 * relies on that when it builds the text and hands it to WriteFileDurably. A file that could
 * neither be read nor moved aside sets _protectFile, and from then on Save refuses to write.
 */
#include "engine/prefs/PreferencesStore.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <system_error>

#include "engine/core/LogSink.h"
#include "engine/prefs/Utf8.h"

namespace tamo::engine {
namespace {

using Json = nlohmann::json;
// Save writes this number and Decode accepts no other, so raising it without reading the old form
// too makes existing files count as damaged and be moved aside.
constexpr int FileVersion = 1;

// The shortest decimal form of the float, when it reads back as the same float (through
// double, as JSON numbers are read); otherwise the float's exact double value.
double FloatForJson(float value) {
  char buffer[32];
  // For 0.1f this gives "0.1", which reads back as the double 0.1 and narrows to 0.1f again, so
  // the file shows 0.1 and not 0.10000000149011612.
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  double shortest = 0;
  auto read = std::from_chars(buffer, written.ptr, shortest);
  // Going through double rounds twice, which may land on a neighbouring float; the comparison
  // catches that, and the exact double is used instead.
  if (read.ec == std::errc() && static_cast<float>(shortest) == value) return shortest;
  return static_cast<double>(value);
}

// Adds one entry to values and returns nullopt, or returns a description of the problem and adds
// nothing.
template <typename Values>
std::optional<std::string> DecodeEntry(const std::string& key, const Json& entry, Values& values) {
  std::string where = "value of \"" + Printable(key) + "\"";
  if (key.empty()) return std::string("empty key");
  // The member's name is the type, as in {"int": 3}, so a second member would leave the type
  // undecided.
  if (!entry.is_object() || entry.size() != 1) return where + " is not an object with one typed member";
  auto member = entry.begin();
  const std::string& type = member.key();
  const Json& value = member.value();
  if (type == "int") {
    if (!value.is_number_integer()) return where + " is not an integer";
    // The parser keeps non-negative integers as unsigned and negative ones as signed, so each is
    // compared in its own type. Read as signed, 18446744073709551615 would turn into -1 and pass
    // as an int.
    bool fits = value.is_number_unsigned() ? value.get<std::uint64_t>() <=
                                                 static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                           : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                                 value.get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) return where + " is out of the int range";
    values.insert_or_assign(key, static_cast<int>(value.get<std::int64_t>()));
  } else if (type == "float") {
    if (!value.is_number()) return where + " is not a number";
    // A whole number is accepted as well: {"float": 2} loads as 2.0f.
    double number = value.get<double>();
    // Past the midpoint between the largest float and 2^128 the float would be infinite.
    constexpr double FloatLimit = 0x1.ffffffp+127;
    // The midpoint itself is refused because it rounds to infinity; a number just below it still
    // rounds down to the largest float.
    if (!std::isfinite(number) || std::fabs(number) >= FloatLimit) {
      return where + " is out of the float range";
    }
    values.insert_or_assign(key, static_cast<float>(number));
  } else if (type == "string") {
    if (!value.is_string()) return where + " is not a string";
    values.insert_or_assign(key, value.get<std::string>());
  } else {
    return where + " has the unknown type \"" + Printable(type) + "\"";
  }
  return std::nullopt;
}

// Fills values from the file's text, or says what is wrong with it.
template <typename Values>
std::optional<std::string> Decode(const std::string& text, Values& values) {
  if (!IsValidUtf8(text)) return std::string("not valid UTF-8");
  Json root;
  // The parser's exception carries the position of the fault; it stays in this function.
  try {
    root = Json::parse(text);
  } catch (const Json::parse_error& error) {
    std::string what = error.what();
    // Cuts the library's own prefix: "[json.exception.parse_error.101] parse error at ..." becomes
    // "parse error at ...".
    size_t end = what.find("] ");
    return "not JSON: " + (end == std::string::npos ? what : what.substr(end + 2));
  }
  if (!root.is_object()) return std::string("not a JSON object");
  auto version = root.find("version");
  // The number must be written as an integer; 1.0 is parsed as a float and counts as no version.
  if (version == root.end() || !version->is_number_integer()) return std::string("no version number");
  if (version->get<std::int64_t>() != FileVersion) {
    return "unsupported version " + std::to_string(version->get<std::int64_t>());
  }
  auto entries = root.find("values");
  if (entries == root.end() || !entries->is_object()) return std::string("no \"values\" object");
  for (const auto& [key, entry] : entries->items()) {
    // Stops at the first bad entry, leaving the earlier ones in values, so a caller must discard
    // values when a problem is returned.
    if (auto problem = DecodeEntry(key, entry, values)) return problem;
  }
  return std::nullopt;
}

}  // namespace

// The sink is kept as a pointer and used by later calls, so it must outlive the store.
PreferencesStore::PreferencesStore(std::filesystem::path file, LogSink& log)
    : _file(std::move(file)), _log(&log) {
  Load();
}

void PreferencesStore::Load() {
  if (_file.empty()) return;
  // Comes before the look at the file itself, so leftovers go even when the very first save was
  // cut short and no preferences file exists yet.
  RemoveLeftovers();
  std::error_code ec;
  auto status = std::filesystem::status(_file, ec);
  // Tested before ec, because a missing path can set ec too. _protectFile stays false here, so the
  // first Save may create the file.
  if (status.type() == std::filesystem::file_type::not_found) return;
  if (ec || status.type() != std::filesystem::file_type::regular) {
    _log->Write(LogType::Error, "Preferences file \"" + _file.string() + "\" cannot be read: " +
                                    (ec ? ec.message() : std::string("not a regular file")) +
                                    "; started with empty preferences");
    _protectFile = true;
    return;
  }
  std::ifstream in(_file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file gets past this test: the failure of copying nothing is recorded on text, not on
  // in. Decode then rejects the empty text and the file is kept aside.
  if (!in || in.bad()) {
    _log->Write(LogType::Error,
                "Preferences file \"" + _file.string() + "\" cannot be read; started with empty preferences");
    _protectFile = true;
    return;
  }
  // Decoding into a separate map keeps _values empty when a later entry turns out bad.
  decltype(_values) loaded;
  if (auto problem = Decode(text.str(), loaded)) {
    KeepAside(*problem);
    return;
  }
  _values = std::move(loaded);
}

// The count and the error are independent: some files may be removed while another resists, and
// then both lines are logged. Neither outcome stops the load.
void PreferencesStore::RemoveLeftovers() {
  std::string error;
  int removed = RemoveInterruptedWrites(_file, &error);
  if (removed > 0)
    _log->Write(LogType::Log, "Preferences: removed " + std::to_string(removed) +
                                  " temporary file(s) of saves interrupted before they finished, beside \"" +
                                  _file.string() + "\"");
  if (!error.empty()) _log->Write(LogType::Error, "Preferences: " + error);
}

// Moving the file away frees its name, so a later Save can write there without destroying the
// damaged copy. The first one becomes "preferences.json.damaged-1" for a file named
// preferences.json, the next "-2".
void PreferencesStore::KeepAside(const std::string& problem) {
  std::string aside, error;
  std::string line = "Preferences file \"" + _file.string() + "\" is damaged (" + problem + ")";
  if (MoveAsideNumbered(_file, "damaged", &aside, &error)) {
    line += "; kept it as \"" + aside + "\" and started with empty preferences";
  } else {
    line += " and could not be kept aside (" + error + "); started with empty preferences and will not " +
            "replace the file";
    // The damaged file still sits under the real name; without this flag the next Save would
    // rename new content over it.
    _protectFile = true;
  }
  _log->Write(LogType::Error, line);
}

// The map's std::less<> comparator lets a string_view be looked up without building a std::string;
// the getters and DeleteKey use this too.
bool PreferencesStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

int PreferencesStore::GetInt(std::string_view key, int defaultValue) const {
  auto found = _values.find(key);
  if (found == _values.end()) return defaultValue;
  // Null when the key holds another type. Nothing is converted: a stored float 2.0 read through
  // GetInt gives defaultValue.
  const int* value = std::get_if<int>(&found->second);
  return value ? *value : defaultValue;
}

float PreferencesStore::GetFloat(std::string_view key, float defaultValue) const {
  auto found = _values.find(key);
  if (found == _values.end()) return defaultValue;
  const float* value = std::get_if<float>(&found->second);
  return value ? *value : defaultValue;
}

std::string PreferencesStore::GetString(std::string_view key, const std::string& defaultValue) const {
  auto found = _values.find(key);
  if (found == _values.end()) return defaultValue;
  const std::string* value = std::get_if<std::string>(&found->second);
  return value ? *value : defaultValue;
}

void PreferencesStore::Refuse(std::string_view key, const std::string& why) const {
  // The key may be refused for being invalid UTF-8 itself, so it goes through Printable before it
  // reaches the log.
  _log->Write(LogType::Error, "Preferences: refused to set \"" + Printable(key) + "\": " + why);
}

// Logs the refusal itself, so a setter just returns on false and the key's earlier value stays.
bool PreferencesStore::CheckKey(std::string_view key) const {
  if (key.empty()) {
    Refuse(key, "the key is empty");
    return false;
  }
  if (!IsValidUtf8(key)) {
    Refuse(key, "the key is not valid UTF-8");
    return false;
  }
  return true;
}

void PreferencesStore::SetInt(std::string_view key, int value) {
  if (CheckKey(key)) _values.insert_or_assign(std::string(key), value);
}

void PreferencesStore::SetFloat(std::string_view key, float value) {
  if (!CheckKey(key)) return;
  // JSON output would turn a NaN or infinity into null, and on the next load Decode would reject
  // the whole file over that one entry.
  if (!std::isfinite(value)) {
    Refuse(key, "the value is not a finite number");
    return;
  }
  _values.insert_or_assign(std::string(key), value);
}

void PreferencesStore::SetString(std::string_view key, std::string value) {
  if (!CheckKey(key)) return;
  // Invalid text let in here would be altered silently by the replace handler in Save.
  if (!IsValidUtf8(value)) {
    Refuse(key, "the text is not valid UTF-8");
    return;
  }
  _values.insert_or_assign(std::string(key), std::move(value));
}

void PreferencesStore::DeleteKey(std::string_view key) {
  auto found = _values.find(key);
  if (found != _values.end()) _values.erase(found);
}

// Clears memory only; the entries on disk stay until the next Save.
void PreferencesStore::DeleteAll() { _values.clear(); }

bool PreferencesStore::Save() {
  if (_file.empty()) return true;
  if (_protectFile) {
    _log->Write(LogType::Error,
                "Cannot save preferences to \"" + _file.string() +
                    "\": the file there could not be read or kept aside, so it is left alone");
    return false;
  }
  // Starts as an explicit object so that an empty store writes "values": {}. A default Json would
  // be written as null, which Decode rejects.
  Json entries = Json::object();
  for (const auto& [key, value] : _values) {
    if (const int* i = std::get_if<int>(&value)) {
      // The nested braces make an object with one member, {"int": 3} for the value 3, which is the
      // shape DecodeEntry expects.
      entries[key] = {{"int", *i}};
    } else if (const float* f = std::get_if<float>(&value)) {
      entries[key] = {{"float", FloatForJson(*f)}};
    } else {
      entries[key] = {{"string", std::get<std::string>(value)}};
    }
  }
  Json root = {{"version", FileVersion}, {"values", std::move(entries)}};
  // Every key and text was checked to be UTF-8 when set, so the replace handler never fires.
  std::string text = root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  std::string error;
  if (!WriteFileDurably(_file, text, _saveObserver, &error)) {
    _log->Write(LogType::Error, "Cannot save preferences to \"" + _file.string() + "\": " + error);
    return false;
  }
  return true;
}

}  // namespace tamo::engine
