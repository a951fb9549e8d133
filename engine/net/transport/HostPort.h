#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamo::engine {

// A network address in the "host:port" form the command line and settings use.
struct HostPort {
  std::string host;  // a name or dotted IPv4 address; "*" means every local interface
  std::uint16_t port = 0;
};

// Reads "host:port". Port 0 is allowed only when `allowAnyPort` (listening: the system picks).
// On failure returns nothing and sets `error` to a message naming the problem.
std::optional<HostPort> ParseHostPort(std::string_view text, bool allowAnyPort, std::string& error);

}  // namespace tamo::engine
