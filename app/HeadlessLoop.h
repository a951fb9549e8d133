#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace tamo::app {

// Runs one device without a window: loads the start scene and steps frames at a fixed
// step (as fast as it can with --frames, in real time otherwise) until the frame count
// is reached, the game asks to quit, or `stopRequested` says so. Prints one summary
// line and returns the exit status.
int RunHeadless(const Options& options, const std::vector<std::string>& args,
                const std::function<bool()>& stopRequested);

}  // namespace tamo::app
