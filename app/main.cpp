// The tamo executable: reads the command line, sets up one device and runs its frames.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/HeadlessLoop.h"
#include "app/WindowedLoop.h"

namespace {
// The only process-wide state of the program: a stop request from the terminal.
volatile std::sig_atomic_t g_stopRequested = 0;
void OnStopSignal(int) { g_stopRequested = 1; }
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int exitCode = 0;
  std::optional<tamo::app::Options> options = tamo::app::ParseCommandLine(args, exitCode);
  if (!options) return exitCode;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  auto stop = [] { return g_stopRequested != 0; };
  // A dedicated server never opens a window, nor does a host with bot clients of its own.
  bool windowed = !options->headless && options->role != tamo::app::NetRole::Server && options->bots == 0;
  return windowed ? tamo::app::RunWindowed(*options, args, stop)
                  : tamo::app::RunHeadless(*options, args, stop);
}
