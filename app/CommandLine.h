#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tamo::app {

// What the command line asks the executable to do.
struct Options {
  bool headless = false;
  std::optional<int> frames;  // stop after this many frames; run until quit otherwise
  double step = 1.0 / 60.0;   // seconds per frame under the fixed-step clock
  std::string profile = "default";
  std::string scene = "Start";
  // The device's random source; drawn from the system's entropy unless given, so two
  // devices never share identities generated from it.
  std::optional<std::uint64_t> seed;
  std::filesystem::path content;
};

// Parses the arguments. Returns the options, or nothing with `exitCode` set: 0 after
// --help, 2 after a message on stderr for bad input.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, int& exitCode);

}  // namespace tamo::app
