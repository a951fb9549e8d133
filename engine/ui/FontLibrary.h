#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Font.h"

namespace tamo::engine {

class LogSink;

// The fonts of one device, found by name ("DejaVuSans" is DejaVuSans.ttf) in the
// content's fonts folder first, then in the system's DejaVu folder. A bold face is the
// same name with "-Bold". A font that cannot be found is reported once, naming every
// path looked at.
class FontLibrary {
 public:
  static constexpr const char* DefaultFont = "DejaVuSans";
  static constexpr const char* SystemFolder = "/usr/share/fonts/truetype/dejavu";

  // Where a missing font is reported (once per name).
  void SetLog(LogSink* log) { _log = log; }
  void SetFolders(std::vector<std::filesystem::path> folders) { _folders = std::move(folders); }
  const std::vector<std::filesystem::path>& Folders() const { return _folders; }

  // The font, or null (then `LastError` says why).
  const Font* Get(const std::string& name);
  // The bold face, or the regular one where the family has none.
  const Font* GetBold(const std::string& name);
  const std::string& LastError() const { return _lastError; }

 private:
  struct Entry {
    std::unique_ptr<Font> font;
    std::string error;
  };
  Entry Find(const std::string& name) const;
  Entry& Cached(const std::string& name);

  std::vector<std::filesystem::path> _folders{SystemFolder};
  std::map<std::string, Entry, std::less<>> _loaded;
  std::string _lastError;
  LogSink* _log = nullptr;
};

}  // namespace tamo::engine
