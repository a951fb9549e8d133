#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "engine/net/transport/HostPort.h"
#include "engine/prefs/Profile.h"

#ifndef TAMO_CONTENT_DIR
#define TAMO_CONTENT_DIR "content"
#endif

namespace tamo::app {

std::string_view RoleName(NetRole role) {
  switch (role) {
    case NetRole::Host:
      return "host";
    case NetRole::Server:
      return "server";
    case NetRole::Client:
      return "client";
    case NetRole::None:
      break;
  }
  return {};
}

namespace {

// "host" or "host:port" with a port of 1-65535; the manager's port fills in a bare host.
std::string CheckJoinAddress(const std::string& address) {
  std::string error;
  std::string withPort = address.find(':') == std::string::npos ? address + ":1" : address;
  if (!engine::ParseHostPort(withPort, false, error)) return "expected HOST or HOST:PORT: " + error;
  if (address.front() == '*') return "cannot join every interface ('*'); name the host";
  return {};
}

}  // namespace

std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, int& exitCode) {
  Options options;
  options.content = TAMO_CONTENT_DIR;
  if (args.empty()) {
    // Starting the game means the main menu in a window (hosting in the terminal where
    // no window can open).
    options.menu = true;
    exitCode = 0;
    return options;
  }
  CLI::App cli{"Tamo: a co-operative top-down shooter.", "tamo"};
  cli.footer(
      "Without a role, tamo starts at the main menu in a window (without any option it hosts a match in the "
      "terminal where no window can open); --port, --listen, --rooms and --bot then apply to the match "
      "hosted or joined from the menu.");
  cli.add_flag("--headless", options.headless, "Run without a window (servers, tests, tools)");
  CLI::Option* screenshot =
      cli.add_option("--screenshot", options.screenshot, "Write the last frame drawn to this PNG file");
  cli.add_option("--frames", options.frames, "Stop after this many frames")->check(CLI::Range(1, 1000000000));
  cli.add_option("--step", options.step, "Seconds per frame of the fixed-step clock")
      ->check(CLI::Range(0.0001, 1.0));
  cli.add_option("--profile", options.profile,
                 "Player profile: its own preferences and identity (1-64 of A-Z a-z 0-9 _ -)")
      ->check(CLI::Validator(
          [](std::string& name) {
            return engine::IsValidProfileName(name) ? std::string{}
                                                    : "profile names are 1 to 64 of A-Z a-z 0-9 _ -";
          },
          "NAME"));
  cli.add_option("--scene", options.scene, "Scene to start in");
  cli.add_option("--seed", options.seed, "Seed of the device's random source");
  cli.add_option("--content", options.content, "Folder of the game's content")->check(CLI::ExistingDirectory);

  bool host = false;
  bool server = false;
  CLI::Option* hostFlag = cli.add_flag("--host", host, "Host a match: a server and this device's own player");
  CLI::Option* serverFlag =
      cli.add_flag("--server", server, "Run a dedicated server that waits for remote players");
  CLI::Option* connect =
      cli.add_option("--connect", options.connectAddress, "Join the match at HOST or HOST:PORT")
          ->check(CLI::Validator(
              [](std::string& address) {
                return address.empty() ? std::string("the address is empty") : CheckJoinAddress(address);
              },
              "ADDRESS"));
  hostFlag->excludes(serverFlag)->excludes(connect);
  serverFlag->excludes(connect);
  int port = 0;
  CLI::Option* portOption =
      cli.add_option("--port", port, "UDP port to host on or to join (default: the game's)")
          ->check(CLI::Range(1, 65535));

  CLI::Option* listen =
      cli.add_option("--listen", options.listenHost,
                     "Interface a host or server listens on (default: every one)")
          ->check(CLI::Validator(
              [](std::string& name) {
                std::string error;
                return engine::ParseHostPort(name + ":1", false, error) ? std::string{} : error;
              },
              "HOST"));
  listen->excludes(connect);

  CLI::Option* botFlag =
      cli.add_flag("--bot", options.bot, "A bot plays this device's player; the run ends with the match");
  CLI::Option* botsOption =
      cli.add_option("--bots", options.bots, "Host: add N bot players in this process (1-7)")
          ->check(CLI::Range(1, 7));
  CLI::Option* roomsOption =
      cli.add_option("--rooms", options.rooms, "Host, server: the match is won after its first N rooms")
          ->check(CLI::Range(1, 1000));

  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last-first
  try {
    cli.parse(reversed);
    // Without a role, a window's main menu hosts or joins; a headless run cannot.
    const bool menu = !options.headless && !host && !server && connect->count() == 0;
    if (portOption->count() > 0 && !host && !server && connect->count() == 0 && !menu)
      throw CLI::ValidationError("--port", "needs --host, --server or --connect (or the main menu's window)");
    if (listen->count() > 0 && !host && !server && !menu)
      throw CLI::ValidationError("--listen", "needs --host or --server (or the main menu's window)");
    if (screenshot->count() > 0 && (options.headless || server))
      throw CLI::ValidationError("--screenshot", "needs a window (not with --headless or --server)");
    if (botFlag->count() > 0 && !host && connect->count() == 0 && !menu)
      throw CLI::ValidationError(
          "--bot", "needs --host or --connect (or the main menu's window): a player of a match");
    if (botsOption->count() > 0 && !host) throw CLI::ValidationError("--bots", "needs --host");
    if (roomsOption->count() > 0 && !host && !server && !menu)
      throw CLI::ValidationError("--rooms", "needs --host or --server (or the main menu's window)");
  } catch (const CLI::ParseError& error) {
    exitCode = cli.exit(error, std::cout, std::cerr);
    if (exitCode != 0) exitCode = 2;
    return std::nullopt;
  }
  if (host) options.role = NetRole::Host;
  if (server) options.role = NetRole::Server;
  if (connect->count() > 0) options.role = NetRole::Client;
  options.menu = options.role == NetRole::None && !options.headless;
  if (portOption->count() > 0) options.port = static_cast<std::uint16_t>(port);
  exitCode = 0;
  return options;
}

}  // namespace tamo::app
