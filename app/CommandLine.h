#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamo::app {

// What this device does on the network.
enum class NetRole {
  None,    // no network: load the scene and step it
  Host,    // a server with this device's own client and player
  Server,  // a dedicated server that waits for remote clients
  Client,  // joins a match hosted elsewhere
};

// "host", "server", "client" (empty text for None).
std::string_view RoleName(NetRole role);

// What the command line asks the executable to do.
struct Options {
  bool headless = false;  // no window; --server never opens one either
  // Write the last frame drawn to this PNG when the run ends (needs a window).
  std::filesystem::path screenshot;
  std::optional<int> frames;  // stop after this many frames; run until quit otherwise
  double step = 1.0 / 60.0;   // seconds per frame under the fixed-step clock
  std::string profile = "default";
  std::string scene = "Start";
  // The device's random source; drawn from the system's entropy unless given, so two
  // devices never share identities generated from it.
  std::optional<std::uint64_t> seed;
  std::filesystem::path content;

  NetRole role = NetRole::None;
  // No role given and a window asked for: the player starts at the main menu (the consent
  // screen first), and its buttons host or join; --port, --listen, --rooms and --bot then
  // apply to the match hosted or joined from there.
  bool menu = false;
  std::string connectAddress;         // Client: "host" or "host:port"
  std::optional<std::uint16_t> port;  // the network manager's own unless given; 0 lets the system pick
  std::string listenHost;             // Host, Server: the interface to listen on; the manager's unless given
  // Print a status line every this many seconds of game time while running in real time.
  double statusInterval = 10.0;

  // The device's own player is played by a bot (Host, Client); the run then ends with the
  // match, after a line that sums it up.
  bool bot = false;
  // Host: bot clients in this process that join this host over UDP on 127.0.0.1.
  int bots = 0;
  // Host, Server: clearing this room wins the match (the first rooms of the sequence).
  std::optional<int> rooms;
};

// Parses the arguments. Returns the options, or nothing with `exitCode` set: 0 after
// --help, 2 after a message on stderr for bad input. No arguments at all is what a player
// starting the game gets: host a match in a window and run until it closes.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, int& exitCode);

}  // namespace tamo::app
