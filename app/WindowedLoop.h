#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace tamo::app {

// Runs one device in a window: the game simulates in fixed steps of `options.step`, exactly
// as headless, and each screen frame draws the room and the UI between the last two steps.
// Where no window can open (no display, no OpenGL 3.3) it says why and runs headless
// instead. With --frames it stops after that many simulation steps; with --screenshot it
// writes the last frame drawn to that PNG.
int RunWindowed(const Options& options, const std::vector<std::string>& args,
                const std::function<bool()>& stopRequested);

}  // namespace tamo::app
