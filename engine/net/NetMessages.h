#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetSerialize.h"
#include "engine/net/NetStream.h"

namespace tamo::engine {

// Raised whenever the wire form changes; a client of another version is turned away.
inline constexpr std::uint32_t kNetProtocolVersion = 4;
inline constexpr std::size_t kMaxSceneName = 256;
inline constexpr std::size_t kMaxAssetId = 64;
// Loaded scenes a client may report, and networked behaviours one object may have.
inline constexpr std::size_t kMaxReportedScenes = 64;
inline constexpr std::size_t kMaxBehavioursPerObject = 64;

// Every message starts with its kind (one byte); the rest is the kind's own form.
enum class MessageKind : std::uint8_t {
  Hello = 1,        // client -> server: protocol version, first message of a connection
  Welcome,          // server -> client: admitted
  Ready,            // client -> server: scenes loaded, send me the objects
  NotReady,         // server -> client: stop, a scene change follows
  AddPlayer,        // client -> server: make my player object
  SceneChange,      // server -> client: load this scene
  Spawn,            // server -> client: an object with its full state
  Destroy,          // server -> client: an object is gone
  State,            // server -> client: changed replicated members of one object
  Command,          // client -> server: call a server command
  Rpc,              // server -> client: call a client broadcast
  TargetRpc,        // server -> one client: call a targeted client call
  ServerTransform,  // server -> client: an object was teleported (reliable)
  ClientTransform,  // owning client -> server: where my object is (unreliable)
  Snapshot,         // server -> client: the transforms that moved, one message a send tick (unreliable)
  SnapshotAck,      // client -> server: a snapshot arrived (unreliable)
  States,           // server -> client: changed replicated members of several objects
  CompactSpawns,    // server -> client: the compact objects spawned and removed in one frame
};
inline constexpr std::uint8_t kLastMessageKind = static_cast<std::uint8_t>(MessageKind::CompactSpawns);

const char* MessageKindName(MessageKind kind);
// The kind of a received message, or nothing for an empty message or an unknown kind.
std::optional<MessageKind> PeekKind(std::span<const std::uint8_t> bytes);

struct HelloMessage {
  static constexpr MessageKind kKind = MessageKind::Hello;
  std::uint32_t protocolVersion = kNetProtocolVersion;
  template <class S>
  bool Serialize(S& s) {
    return s.Packed(protocolVersion);
  }
};

struct WelcomeMessage {
  static constexpr MessageKind kKind = MessageKind::Welcome;
  bool sceneFollows = false;  // a SceneChange comes next, so the client waits before Ready
  template <class S>
  bool Serialize(S& s) {
    return s.Bool(sceneFollows);
  }
};

struct ReadyMessage {
  static constexpr MessageKind kKind = MessageKind::Ready;
  std::vector<std::string> loadedScenes;
  template <class S>
  bool Serialize(S& s) {
    std::uint32_t count = static_cast<std::uint32_t>(loadedScenes.size());
    if (!s.Packed(count)) return false;
    if (count > kMaxReportedScenes) return s.Fail("too many scenes");
    if constexpr (S::IsReading) loadedScenes.resize(count);
    for (std::string& name : loadedScenes)
      if (!s.String(name, kMaxSceneName)) return false;
    return true;
  }
};

struct NotReadyMessage {
  static constexpr MessageKind kKind = MessageKind::NotReady;
  template <class S>
  bool Serialize(S&) {
    return true;
  }
};

struct AddPlayerMessage {
  static constexpr MessageKind kKind = MessageKind::AddPlayer;
  template <class S>
  bool Serialize(S&) {
    return true;
  }
};

struct SceneChangeMessage {
  static constexpr MessageKind kKind = MessageKind::SceneChange;
  std::string sceneName;
  bool additive = false;
  template <class S>
  bool Serialize(S& s) {
    if (!s.String(sceneName, kMaxSceneName) || !s.Bool(additive)) return false;
    if (sceneName.empty()) return s.Fail("empty scene name");
    return true;
  }
};

// Followed by the object's full state (as in StateMessage, all behaviours).
struct SpawnMessage {
  static constexpr MessageKind kKind = MessageKind::Spawn;
  std::uint32_t netId = 0;
  bool isOwner = false;
  bool isLocalPlayer = false;
  std::string assetId;        // template objects
  std::uint64_t sceneId = 0;  // objects placed in a scene
  Vector3 position;
  Quaternion rotation;
  Vector3 scale = Vector3::One();
  template <class S>
  bool Serialize(S& s) {
    if (!s.Packed(netId) || !s.Bool(isOwner) || !s.Bool(isLocalPlayer) || !s.String(assetId, kMaxAssetId) ||
        !s.Packed(sceneId) || !SerializeValue(s, position) || !SerializeValue(s, rotation) ||
        !SerializeValue(s, scale))
      return false;
    if (netId == 0) return s.Fail("network id 0");
    if (assetId.empty() == (sceneId == 0)) return s.Fail("needs exactly one of asset id and scene id");
    return true;
  }
};

struct DestroyMessage {
  static constexpr MessageKind kKind = MessageKind::Destroy;
  std::uint32_t netId = 0;
  template <class S>
  bool Serialize(S& s) {
    return s.Packed(netId);
  }
};

// Followed by a packed mask of the behaviours included and, for each, its members.
struct StateMessage {
  static constexpr MessageKind kKind = MessageKind::State;
  std::uint32_t netId = 0;
  template <class S>
  bool Serialize(S& s) {
    return s.Packed(netId);
  }
};

// The changes of one send tick to one client when more than one object changed: a packed
// count, then the objects (StatesBatch.h: a State message's body each, or a repeat of one).
// The lengths let the client pass over an object it no longer has and read the rest.
struct StatesMessage {
  static constexpr MessageKind kKind = MessageKind::States;
  std::uint32_t count = 0;
  template <class S>
  bool Serialize(S& s) {
    if (!s.Packed(count)) return false;
    if (count < 2) return s.Fail("a batch of fewer than two objects");
    return true;
  }
};

// Header of Command, Rpc and TargetRpc; the method's arguments follow.
struct CallMessage {
  MessageKind kind = MessageKind::Command;
  std::uint32_t netId = 0;
  std::uint8_t component = 0;
  std::uint32_t method = 0;
  template <class S>
  bool Serialize(S& s) {
    return s.Packed(netId) && s.Byte(component) && s.Packed(method);
  }
};

struct TransformMessage {
  MessageKind kind = MessageKind::ServerTransform;
  std::uint32_t netId = 0;
  std::uint8_t component = 0;
  std::uint8_t teleports = 0;  // teleport count: older snapshots are ignored after a teleport
  bool teleport = false;       // this snapshot is a teleport: snap, no interpolation
  double time = 0;             // sender's clock
  Vector3 position;
  Quaternion rotation;
  template <class S>
  bool Serialize(S& s) {
    return s.Packed(netId) && s.Byte(component) && s.Byte(teleports) && s.Bool(teleport) && s.Double(time) &&
           SerializeValue(s, position) && SerializeValue(s, rotation);
  }
};

// A whole message: the kind byte, then the message's own fields.
template <class M>
NetWriter EncodeMessage(M message, Runtime* runtime = nullptr) {
  NetWriter writer(runtime);
  std::uint8_t kind = static_cast<std::uint8_t>(M::kKind);
  writer.Byte(kind);
  message.Serialize(writer);
  return writer;
}
NetWriter EncodeCall(CallMessage header, Runtime* runtime = nullptr);
NetWriter EncodeTransform(TransformMessage message);

}  // namespace tamo::engine
