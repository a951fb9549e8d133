#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkMember.h"
#include "engine/scene/Component.h"

namespace tamo::engine {

class NetworkIdentity;
class NetworkSession;

// Where an object spawned in the compact form starts (see NetworkBehaviour::CompactStart).
struct GroundStart {
  Vector3 position;
  Quaternion rotation = Quaternion::Identity();
};

// Base of behaviours with networked members. Members are declared as fields and register
// themselves in declaration order, which fixes their ids on every device:
//
//   class Player : public NetworkBehaviour {
//     SyncVar<float> Health{this, 100.f, &Player::OnHealthChanged};
//     Command<float, Vector3> CmdFire{this, "CmdFire", &Player::CmdFireServer};
//     ClientRpc<int> RpcLevelUp{this, "RpcLevelUp", &Player::OnLevelUp};
//   };
//
// The object needs a NetworkIdentity; the behaviour's index among the networked
// behaviours of its object is its id on the wire.
class NetworkBehaviour : public Behaviour {
 public:
  static constexpr int kMaxMembers = 64;

  NetworkIdentity* Identity() const;
  std::uint32_t NetId() const;
  // This device's server has spawned the object.
  bool IsServer() const;
  // This device's client sees the object (on the host, too).
  bool IsClient() const;
  bool IsLocalPlayer() const;
  bool HasAuthority() const;
  NetworkConnection* ConnectionToClient() const;
  NetworkSession* Session() const;

  // True while the body of a command that arrived from a remote client runs. Server code
  // that calls a command runs its body directly, and that is the server's own doing: a
  // body can hold a client's request to stricter rules than the server's own calls.
  bool IsRunningRemoteCommand() const { return _remoteCommands > 0; }

  // Seconds between two sends of this behaviour's changes.
  float syncInterval = 0.1f;

  // Notifications from the networking layer.
  virtual void OnStartServer() {}
  virtual void OnStopServer() {}
  virtual void OnStartClient() {}
  virtual void OnStopClient() {}
  virtual void OnStartLocalPlayer() {}
  virtual void OnStartAuthority() {}

  // The compact form, for objects made by the thousand (bullets): a template object without
  // an owner whose behaviour gives its start here is sent to clients as its template, its
  // start on the ground plane and nothing else, batched with the other compact spawns and
  // removals of the frame. The client's copy keeps its template's replicated values; it gets
  // the start (quantised) in OnCompactStart, after it is placed there and before
  // OnStartClient. Later changes of its members still go out as usual. A start off the ground
  // plane or outside the snapshots' extent spawns the object in the full form.
  virtual std::optional<GroundStart> CompactStart() const { return std::nullopt; }
  virtual void OnCompactStart(const GroundStart&) {}

  // --- used by the networking layer -------------------------------------------------
  const std::vector<SyncMember*>& Members() const { return _members; }
  const std::vector<NetMethod*>& Methods() const { return _methods; }
  NetMethod* FindMethod(std::uint32_t id) const { return id < _methods.size() ? _methods[id] : nullptr; }
  std::uint64_t DirtyBits() const { return _dirty; }
  void SetDirtyBit(std::uint64_t bits) { _dirty |= bits; }
  // The members whose bits are set (all of them for the first sight).
  void WriteState(NetWriter& writer, bool initial);
  bool ReadState(NetReader& reader, bool initial, PendingChanges& changes);
  // After a delta went out: clear the bits and the members' change records.
  void ClearDirty();
  double lastSyncTime = -1e9;
  // A name for log lines: the class and the object.
  std::string Describe() const;
  // Reports a command of this object's client refused by the server code that runs it: an
  // error line without stack, the sender's text cut and escaped, and no more than the
  // server's refusal lines a second for that client ("CmdX refused for Y: <text>").
  void RefuseCommand(std::string_view what, std::string_view outsideText = {}) const;
  std::string ClassName() const;

 private:
  friend class SyncMember;
  friend class NetMethod;
  int Register(SyncMember* member);
  int Register(NetMethod* method);

  std::vector<SyncMember*> _members;
  std::vector<NetMethod*> _methods;
  std::uint64_t _dirty = 0;
  int _remoteCommands = 0;
};

}  // namespace tamo::engine
