/*
 * Resolves font names to files and keeps each outcome, success or failure, in one map. Both
 * getters go through Cached, so a name is searched for on disk only the first time, and later
 * folder changes do not affect names already looked up.
 */
#include "engine/ui/FontLibrary.h"

#include "engine/core/LogSink.h"

namespace tamo::engine {

FontLibrary::Entry FontLibrary::Find(const std::string& name) const {
  std::string looked;
  for (const auto& folder : _folders) {
    const std::filesystem::path file = folder / (name + ".ttf");
    std::error_code ignored;
    if (std::filesystem::is_regular_file(file, ignored)) {
      Entry entry;
      // The first existing file ends the search, even if it fails to load.
      entry.font = Font::Load(file, entry.error);
      return entry;
    }
    looked += (looked.empty() ? "" : ", ") + file.string();
  }
  return {nullptr, "font '" + name + "' not found; looked for " + looked +
                       " (the Debian package fonts-dejavu-core installs DejaVu Sans)"};
}

FontLibrary::Entry& FontLibrary::Cached(const std::string& name) {
  auto found = _loaded.find(name);
  if (found == _loaded.end()) found = _loaded.emplace(name, Find(name)).first;
  return found->second;
}

const Font* FontLibrary::Get(const std::string& name) {
  // Must be read before Cached, which adds the name and would hide that this is the first request.
  const bool fresh = !_loaded.contains(name);
  Entry& entry = Cached(name);
  if (!entry.font) {
    _lastError = entry.error;
    if (fresh && _log) _log->Write(LogType::Error, entry.error);
  }
  return entry.font.get();
}

const Font* FontLibrary::GetBold(const std::string& name) {
  Entry& bold = Cached(name + "-Bold");
  return bold.font ? bold.font.get() : Get(name);
}

}  // namespace tamo::engine
