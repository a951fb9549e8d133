#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamo::UGUI {

// The message a refused join shows on: the plain one-line message (its text is not read as
// markup, since it quotes what was typed).
inline constexpr std::string_view JoinMessageTemplate = "basicmessage";

// Why a typed join address ("host" or "host:port"; the port defaults to `defaultPort`)
// cannot be connected to, as a sentence for the player; empty when it can.
std::string JoinAddressProblem(std::string_view address, std::uint16_t defaultPort);

}  // namespace tamo::UGUI
