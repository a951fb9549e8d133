#include "tools/common/TextFiles.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace tamo::tools {

namespace fs = std::filesystem;

bool ReadText(const fs::path& file, std::string& text, std::string& error, std::uintmax_t maxBytes) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) {
    error = file.string() + ": cannot read (" + ec.message() + ")";
    return false;
  }
  if (size > maxBytes) {
    error = file.string() + ": larger than " + std::to_string(maxBytes >> 20) + " MiB";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (!in && !in.eof()) {
    error = file.string() + ": read failed";
    return false;
  }
  text = buffer.str();
  return true;
}

bool WriteText(const fs::path& file, const std::string& text, std::string& error) {
  fs::path temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      error = temporary.string() + ": cannot write";
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, file, ec);
  if (ec) {
    error = file.string() + ": cannot replace (" + ec.message() + ")";
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace tamo::tools
