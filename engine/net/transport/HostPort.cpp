/*
 * Splits a "host:port" text and checks both halves by their characters and range alone, without a
 * name lookup. Each rejection sets an error that quotes the whole input.
 */
#include "engine/net/transport/HostPort.h"

#include <charconv>

namespace tamo::engine {

std::optional<HostPort> ParseHostPort(std::string_view text, bool allowAnyPort, std::string& error) {
  std::string quoted;
  quoted.append("\"").append(text).append("\"");
  // Splitting at the last colon leaves any others in the host, so "::1:80" gives the host "::1"
  // and is refused below.
  size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    error = "bad address " + quoted + ": expected host:port";
    return std::nullopt;
  }
  std::string_view host = text.substr(0, colon);
  std::string_view portText = text.substr(colon + 1);
  if (host.empty() || host.find(':') != std::string_view::npos) {
    error = "bad address " + quoted + ": expected host:port with an IPv4 address or name";
    return std::nullopt;
  }
  for (char c : host) {
    bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                   c == '-' || c == '_' || c == '*';
    // "*" is accepted only as the whole host, so "*.example" fails.
    if (!allowed || (c == '*' && host.size() != 1)) {
      error = "bad address " + quoted + ": the host contains characters no host name has";
      return std::nullopt;
    }
  }
  unsigned port = 0;
  auto [end, status] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // Checking `end` rejects trailing characters, as in "80x". A number too big for unsigned fails
  // through `status`, while 70000 parses and fails the range check.
  if (portText.empty() || status != std::errc() || end != portText.data() + portText.size() || port > 65535) {
    error = "bad address " + quoted + ": the port must be a number from " + (allowAnyPort ? "0" : "1") +
            " to 65535";
    return std::nullopt;
  }
  if (port == 0 && !allowAnyPort) {
    error = "bad address " + quoted + ": port 0 cannot be connected to";
    return std::nullopt;
  }
  return HostPort{std::string(host), static_cast<std::uint16_t>(port)};
}

}  // namespace tamo::engine
