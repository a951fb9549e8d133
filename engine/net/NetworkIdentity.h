#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/net/CompactSpawnMessage.h"
#include "engine/net/ObserverSet.h"
#include "engine/net/transport/Transport.h"
#include "engine/scene/Component.h"

namespace tamo::engine {

class NetworkBehaviour;
class NetworkConnection;
class NetworkSession;

// Makes a scene object networked: one id on every device. The server gives out network ids
// (0 = not spawned). An object is either made from a template (its asset id) or placed in a
// scene (its scene id, the same on every device). The server tracks who owns the object
// and which ready connections observe it.
class NetworkIdentity : public Behaviour {
 public:
  // Authored (or set by the layer when it instantiates a template): the template's id.
  std::string assetId;

  std::uint32_t NetId() const { return _netId; }
  const std::string& AssetId() const { return assetId; }
  std::uint64_t SceneId() const { return _sceneId; }
  bool IsSceneObject() const { return _sceneId != 0; }

  bool IsServer() const { return _isServer; }
  bool IsClient() const { return _isClient; }
  bool IsLocalPlayer() const { return _isLocalPlayer; }
  bool HasAuthority() const { return _hasAuthority; }
  // Server side: the connection that owns the object, or null.
  NetworkConnection* ConnectionToClient() const;
  ConnectionId OwnerId() const { return _owner; }
  // Server side: the connections the object is sent to.
  const ObserverSet& Observers() const { return _observers; }

  // The networked behaviours of the object in component order (their wire index). A
  // behaviour destroyed since keeps its index, so the others keep theirs on every device,
  // and reads as null there: callers skip null entries.
  const std::vector<NetworkBehaviour*>& Behaviours();
  NetworkBehaviour* BehaviourAt(std::size_t index);

  NetworkSession* Session() const;
  std::string Describe() const;

  void OnDestroy() override;

 private:
  friend class NetworkServer;
  friend class NetworkClient;
  friend class NetworkSceneObjects;

  std::uint32_t _netId = 0;
  std::uint64_t _sceneId = 0;
  bool _sceneIdAssigned = false;  // looked at when its scene loaded
  bool _isServer = false;
  bool _isClient = false;
  bool _isLocalPlayer = false;
  bool _hasAuthority = false;
  bool _clientStarted = false;
  ConnectionId _owner;
  ObserverSet _observers;
  std::vector<NetworkBehaviour*> _behaviours;
  std::vector<Ref<NetworkBehaviour>> _behaviourRefs;  // tells which of them still live
  bool _behavioursKnown = false;
  // Which of them are NetworkTransforms (the snapshots' movers), found once with the list;
  // an entry may since read as null in Behaviours().
  std::vector<std::uint8_t> _transformIndices;
  const std::vector<std::uint8_t>& TransformIndices();
  // Server side: spawned in the compact form, from this start (see NetworkBehaviour::CompactStart).
  std::optional<CompactPose> _compactPose;
};

}  // namespace tamo::engine
