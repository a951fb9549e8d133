#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "engine/prefs/Profile.h"

#ifndef TAMO_CONTENT_DIR
#define TAMO_CONTENT_DIR "content"
#endif

namespace tamo::app {

std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, int& exitCode) {
  Options options;
  options.content = TAMO_CONTENT_DIR;
  CLI::App cli{"Tamo: a co-operative top-down shooter.", "tamo"};
  cli.add_flag("--headless", options.headless, "Run without a window (servers, tests, tools)");
  cli.add_option("--frames", options.frames, "Stop after this many frames")->check(CLI::Range(1, 1000000000));
  cli.add_option("--step", options.step, "Seconds per frame of the fixed-step clock")
      ->check(CLI::Range(0.0001, 1.0));
  cli.add_option("--profile", options.profile,
                 "Player profile: its own preferences and identity (1-64 of A-Z a-z 0-9 _ -)")
      ->check(CLI::Validator(
          [](std::string& name) {
            return engine::IsValidProfileName(name) ? std::string{}
                                                    : "profile names are 1 to 64 of A-Z a-z 0-9 _ -";
          },
          "NAME"));
  cli.add_option("--scene", options.scene, "Scene to start in");
  cli.add_option("--seed", options.seed, "Seed of the device's random source");
  cli.add_option("--content", options.content, "Folder of the game's content")->check(CLI::ExistingDirectory);

  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last-first
  try {
    cli.parse(reversed);
  } catch (const CLI::ParseError& error) {
    exitCode = cli.exit(error, std::cout, std::cerr);
    if (exitCode != 0) exitCode = 2;
    return std::nullopt;
  }
  exitCode = 0;
  return options;
}

}  // namespace tamo::app
