/*
 * Checks a typed match address, returning empty text when it can be used and otherwise a message
 * telling the player what to correct.
 */
#include "game/gui/windows/JoinAddress.h"

#include "engine/core/LogSink.h"
#include "engine/net/transport/HostPort.h"

namespace tamo::UGUI {

std::string JoinAddressProblem(std::string_view address, std::uint16_t defaultPort) {
  if (address.find_first_not_of(" \t") == std::string_view::npos)
    return "Type the address of the match to join, e.g. 192.168.1.20:7777";
  std::string withPort(address);
  // The default port is added only when no colon was typed.
  if (withPort.find(':') == std::string::npos) withPort += ":" + std::to_string(defaultPort);
  std::string error;
  const std::optional<engine::HostPort> parsed = engine::ParseHostPort(withPort, false, error);
  // A "*" can parse as a host but names no machine to join.
  if (parsed && parsed->host != "*") return {};
  const std::string quoted = "Cannot join \"" + engine::OutsideText(address) + "\": ";
  const std::string host = withPort.substr(0, withPort.rfind(':'));
  // Parsing again with port 1 shows which half is wrong: if "myhost:99999" fails and "myhost:1"
  // passes, the port is to blame.
  if (!parsed && host != "*" && engine::ParseHostPort(host + ":1", false, error))
    return quoted + "the port must be a number from 1 to 65535";
  return quoted + "type a host name or IPv4 address, optionally followed by :port";
}

}  // namespace tamo::UGUI
