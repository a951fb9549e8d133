#pragma once

// The options of a headless game device in the wire benchmarks: a host listening on an
// ephemeral port of 127.0.0.1, or a client (its address is the caller's).
#include <cstdint>
#include <string>

#include "app/CommandLine.h"

namespace tamo::engine::wire {

inline app::Options GameOptions(app::NetRole role, std::uint64_t seed, const std::string& profile) {
  app::Options options;
  options.headless = true;
  options.role = role;
  options.seed = seed;
  options.profile = profile;
  options.content = TAMO_SOURCE_DIR "/content";
  if (role == app::NetRole::Host) {
    options.port = 0;
    options.listenHost = "127.0.0.1";
  }
  return options;
}

}  // namespace tamo::engine::wire
