#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace tamo::app {

// Runs one device without a window: loads the start scene, starts the network role, and
// steps frames at a fixed step until the frame count is reached, the game asks to quit,
// a network role fails, a match played by this device's bot has ended, or `stopRequested`
// says so. Steps the host's in-process bot clients (--bots) with it. Without a role and with
// --frames it steps as fast as it can; otherwise in real time, since a networked device
// shares the clock of its peers. Prints a status line now and then while running in real
// time with a role, the match's summary once it ended, and one summary line at the end;
// returns the exit status.
int RunHeadless(const Options& options, const std::vector<std::string>& args,
                const std::function<bool()>& stopRequested);

}  // namespace tamo::app
