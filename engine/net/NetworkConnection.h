#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>

#include "engine/core/Object.h"
#include "engine/net/CompactOutbox.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkLimits.h"
#include "engine/net/SnapshotHistory.h"
#include "engine/net/transport/Transport.h"

namespace tamo::engine {

// The server's view of one client: a transport connection, or the host's own client, which
// is served in process (objects exist once, calls run directly).
class NetworkConnection {
 public:
  NetworkConnection(ConnectionId id, bool isLocal, std::string address)
      : _id(id), _isLocal(isLocal), _address(std::move(address)) {}

  ConnectionId Id() const { return _id; }
  // A number for the game's own bookkeeping and log lines.
  std::uint32_t connectionId() const { return _id.value; }
  bool IsLocal() const { return _isLocal; }
  const std::string& Address() const { return _address; }

  // Said hello with our protocol version (the host's own client always has).
  bool IsAuthenticated() const { return _authenticated; }
  // Has loaded the server's scenes and is sent objects.
  bool isReady = false;
  // Scenes the client reported loaded with its last ready.
  const std::set<std::string>& LoadedScenes() const { return _loadedScenes; }

  // The player object added for this connection, if any.
  NetworkIdentity* PlayerIdentity() const { return _player.Get(); }
  // Network ids of the objects this connection owns.
  const std::set<std::uint32_t>& Owned() const { return _owned; }

  std::string Describe() const;
  // Over a limit and being closed: nothing more is read from it or sent to it.
  bool IsClosing() const { return _closing; }

 private:
  friend class NetworkServer;
  ConnectionId _id;
  bool _isLocal;
  std::string _address;
  bool _authenticated = false;
  std::set<std::string> _loadedScenes;
  Ref<NetworkIdentity> _player;
  std::set<std::uint32_t> _owned;
  std::unordered_set<std::uint32_t> _known;  // objects the client has been sent and not told gone
  SnapshotHistory _snapshots;                // what it has of their positions
  CompactOutbox _compact;                    // compact spawns and removals waiting for the frame's end

  // What the client may still send and be sent (see ConnectionLimits), started when it opens.
  bool _closing = false;
  TokenBucket _messages;
  TokenBucket _reliableBytesOut;
  // Commands with a rate of their own, by object, behaviour and method.
  std::map<std::tuple<std::uint32_t, std::uint8_t, std::uint32_t>, TokenBucket> _commandRates;
  // This second's refusal lines: since when, how many written, how many only counted.
  double _refusalsSince = 0;
  int _refusalsWritten = 0;
  long _refusalsUnwritten = 0;
};

}  // namespace tamo::engine
