#pragma once

#include "app/CommandLine.h"

namespace tamo::app {

class GameDevice;

// Ends a run, windowed or not, the same way: tells the device it is quitting, prints why a
// role failed or a client never joined, and the summary line; returns the exit status.
int FinishRun(GameDevice& device, const Options& options, int frames);

}  // namespace tamo::app
