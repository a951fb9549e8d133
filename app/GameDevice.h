#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "game/bots/MatchSummary.h"

namespace tamo::engine {
class Runtime;
class SceneOperation;
}  // namespace tamo::engine

namespace tamo {
class TamoNetworkManager;
}  // namespace tamo

namespace tamo::app {

// Where a device's network role stands.
enum class RoleState {
  Off,       // no role asked for
  Waiting,   // the start scene is loading; the role starts once its network manager is up
  Starting,  // a client connecting and loading the match's scenes
  Running,   // hosting or serving; a client that has its player in the match
  Failed,    // could not start, could not join, or lost the match
};

// One device of the app: a runtime with the game installed, the start scene and the
// network role of the command line. The executable and the tests set devices up through
// this, so both run the same code.
class GameDevice {
 public:
  // `preferencesFile` empty keeps the profile's preferences in memory. `soundCard` plays
  // the device's sound on the sound card (a player's window), else silently.
  GameDevice(const Options& options, std::vector<std::string> commandLine,
             std::filesystem::path preferencesFile, bool soundCard = false);
  ~GameDevice();
  GameDevice(const GameDevice&) = delete;
  GameDevice& operator=(const GameDevice&) = delete;

  // Loads the start scene. False, with `error` set, when the content has no such scene.
  bool Begin(std::string& error);
  // One frame of `seconds`; starts the role as soon as the start scene's network manager
  // has woken, and notices a client that could not join or lost its match.
  void Step(double seconds);

  engine::Runtime& runtime() { return *_runtime; }
  const Options& options() const { return _options; }
  // The role the device plays now: the command line's, or with the main menu the one its
  // Host or Join button started (None again once back in the menu).
  NetRole Role() const { return _role; }
  RoleState State() const { return _state; }
  // Why the role failed; empty otherwise.
  const std::string& Failure() const { return _failure; }
  // The exit status the failure calls for: 2 for a start scene that cannot play (bad
  // input: no network manager in it, or bad content), 1 otherwise; 0 when nothing failed.
  int FailureExitCode() const { return _failureExitCode; }

  // The device's network manager, or null.
  TamoNetworkManager* Manager() const;
  // The UDP port the server listens on (the one the system picked for port 0); 0 when
  // this device serves nothing.
  std::uint16_t ListeningPort() const;
  // Where the client joins ("host:port"); empty for other roles.
  std::string JoinAddress() const;
  // Player objects on this device: every player of the match it knows of.
  int PlayerCount() const;
  // This device is in the match: a host or client has its own player there, a dedicated
  // server is running.
  bool Joined() const;

  // The match on this device once it has been won or lost (kept from the moment it was
  // seen; leaving the match afterwards is no failure).
  const std::optional<MatchSummary>& FinishedMatch() const { return _finished; }
  // Leaves the match: a client disconnects, a host stops hosting.
  void Leave();

  // The role part of the summary line: ", host, 2 players" (empty without a role).
  std::string RoleSummary() const;
  // A line for the terminal while running: role, address, scene and players.
  std::string StatusLine() const;

 private:
  // Gives the network manager the command line's port and interface once it is there.
  void ConfigureManager();
  void StartRole();
  // With the main menu: a host or client its buttons started becomes the device's role.
  void TakeRoleFromMenu();
  void BackToMenu();
  // Keeps the match's room limit and notes its end.
  void NoteMatch();
  void Fail(std::string message, int exitCode);

  Options _options;
  std::unique_ptr<engine::Runtime> _runtime;
  std::shared_ptr<engine::SceneOperation> _startLoad;
  NetRole _role;
  std::string _joinAddress;  // a client the menu started: the address it joins
  const TamoNetworkManager* _configured = nullptr;
  RoleState _state = RoleState::Off;
  bool _wasJoined = false;
  bool _left = false;
  std::optional<MatchSummary> _finished;
  std::string _failure;
  int _failureExitCode = 0;
};

}  // namespace tamo::app
