#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/NetStream.h"
#include "engine/net/NetworkLimits.h"

namespace tamo::engine {

class NetworkBehaviour;
class NetworkConnection;

// Changes read from one message, applied only once the whole message has been read, so a
// message that fails halfway changes nothing.
using PendingChanges = std::vector<std::function<void()>>;

// A replicated member of a network behaviour (a variable or a list). Members register
// with their behaviour when constructed, which numbers them in declaration order; the
// number is the member's dirty bit.
class SyncMember {
 public:
  explicit SyncMember(NetworkBehaviour* owner);
  virtual ~SyncMember() = default;
  SyncMember(const SyncMember&) = delete;
  SyncMember& operator=(const SyncMember&) = delete;

  int Index() const { return _index; }  // -1 when it could not be registered
  NetworkBehaviour& Behaviour() const { return *_owner; }

  // Full value (first sight) or the change since the last delta.
  virtual void Write(NetWriter& writer, bool initial) = 0;
  // Reads the same form; queues what to change without changing anything yet.
  virtual bool Read(NetReader& reader, bool initial, PendingChanges& changes) = 0;
  // A delta has gone out to every observer.
  virtual void ClearChanges() {}

 protected:
  void SetDirty();
  // Whether assignments here are the server's (replicated), and whether the host's own
  // client sees them (so hooks run on assignment).
  bool ServerOwned() const;
  bool HostClientSees() const;

 private:
  NetworkBehaviour* _owner;
  int _index = -1;
};

enum class NetMethodKind : std::uint8_t { Command, Rpc, TargetRpc };

// A networked method of a behaviour: a server command, a client broadcast or a targeted
// client call. Registered in declaration order; the number is the method's id on the wire.
class NetMethod {
 public:
  NetMethod(NetworkBehaviour* owner, NetMethodKind kind, std::string name);
  virtual ~NetMethod() = default;
  NetMethod(const NetMethod&) = delete;
  NetMethod& operator=(const NetMethod&) = delete;

  const std::string& Name() const { return _name; }
  NetMethodKind Kind() const { return _kind; }
  int Id() const { return _id; }
  NetworkBehaviour& Behaviour() const { return *_owner; }
  // How often one client may call it, beyond the limit on all its messages; none for most.
  const std::optional<RateLimit>& Rate() const { return _rate; }

  // Reads the arguments (the whole rest of the message) and runs the method's body here.
  // False, with the reader's reason, when the arguments do not read.
  virtual bool Invoke(NetReader& reader) = 0;

 protected:
  // Brackets the body of a command that arrived from a remote client (see
  // NetworkBehaviour::IsRunningRemoteCommand).
  void BeginRemoteCommand();
  void EndRemoteCommand();

  NetworkBehaviour* _owner;
  std::optional<RateLimit> _rate;

 private:
  NetMethodKind _kind;
  std::string _name;
  int _id = -1;
};

}  // namespace tamo::engine
