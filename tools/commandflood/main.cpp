// tamo-commandflood: joins a host as a hostile client would and floods it with one of the game's
// ordinary commands, a given number each frame, for a while; says how it ended. For trying a
// host's limits by hand and for the benchmarks; honest players never do this.
//   tamo-commandflood --connect 127.0.0.1:7777 --command pause --per-frame 200 --seconds 10
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/CommandFlood.h"
#include "app/GameDevice.h"

namespace {

using tamo::app::FloodCommand;

constexpr double FrameStep = 1.0 / 60.0;

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Floods a Tamo host with one of the game's commands, as a hostile client would."};
  std::string address;
  std::string commandName = "pause";
  int perFrame = 200;
  double seconds = 10;
  std::string profile = "commandflood";
  cli.add_option("--connect", address, "the host, HOST:PORT")->required();
  cli.add_option("--command", commandName,
                 "pause, levelup, addskill, setplayerid, removeskill (refused each time) or setstate");
  cli.add_option("--per-frame", perFrame, "commands sent each frame (60 frames a second)")
      ->check(CLI::Range(1, 100000));
  cli.add_option("--seconds", seconds, "how long to flood once joined")->check(CLI::Range(0.0, 3600.0));
  cli.add_option("--profile", profile, "the preferences profile (kept in memory) and identity");
  CLI11_PARSE(cli, argc, argv);
  std::optional<FloodCommand> command = tamo::app::ParseFloodCommand(commandName);
  if (!command) {
    std::fprintf(stderr, "tamo-commandflood: no command '%s'\n", commandName.c_str());
    return 2;
  }

  tamo::app::Options options =
      tamo::app::LoopbackOptions(tamo::app::NetRole::Client, profile, 0, TAMO_CONTENT_DIR);
  options.connectAddress = address;
  tamo::app::GameDevice device(options, {}, "");
  std::string error;
  if (!device.Begin(error)) {
    std::fprintf(stderr, "tamo-commandflood: %s\n", error.c_str());
    return 2;
  }
  // Real time, as a player's device runs: one fixed step every 1/60 s.
  auto next = std::chrono::steady_clock::now();
  long sent = 0;
  int floodFrames = 0;
  const int maxFloodFrames = static_cast<int>(seconds / FrameStep + 0.5);
  while (device.State() != tamo::app::RoleState::Failed && floodFrames < maxFloodFrames) {
    if (tamo::app::SendFlood(device.runtime(), *command, perFrame)) {
      sent += perFrame;
      ++floodFrames;
    }
    device.Step(FrameStep);
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
  }
  std::printf("tamo-commandflood: %ld %s sent in %d frames; %s\n", sent,
              tamo::app::FloodCommandName(*command), floodFrames,
              device.State() == tamo::app::RoleState::Failed ? ("ended: " + device.Failure()).c_str()
                                                             : "still joined");
  return 0;
}
