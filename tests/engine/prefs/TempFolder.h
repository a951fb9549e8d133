/*
 * Gives a test a folder of its own on the real file system, plus helpers that read and write whole
 * files as raw bytes. The folder's name joins the process id and the test's name, so test
 * processes running side by side stay apart.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tamo::engine::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "tamo-prefs-" + std::to_string(getpid()) + "-" + (info ? info->name() : "x");
    // Names of parameterised tests contain slashes: "Saves/0" would otherwise become a folder
    // inside a folder.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    _path = std::filesystem::temp_directory_path() / name;
    // A process id can come round again, so a killed run may have left files under this name.
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
  }
  ~TempFolder() {
    // The error_code form does not throw on a failed removal; an exception leaving a destructor
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return _path; }
  std::filesystem::path operator/(const std::string& name) const { return _path / name; }

 private:
  std::filesystem::path _path;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Names in the folder that contain the piece (temporary files, copies kept aside).
inline int CountNamesWith(const std::filesystem::path& folder, const std::string& piece) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    n += entry.path().filename().string().find(piece) != std::string::npos ? 1 : 0;
  }
  return n;
}

}  // namespace tamo::engine::testing
