#include "engine/net/NetworkIdentity.h"

#include "engine/core/Runtime.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"

namespace tamo::engine {

NetworkSession* NetworkIdentity::Session() const {
  return Registry() ? NetworkSession::Find(runtime()) : nullptr;
}

NetworkConnection* NetworkIdentity::ConnectionToClient() const {
  NetworkSession* session = Session();
  return session && _owner ? session->Server().FindConnection(_owner) : nullptr;
}

const std::vector<NetworkBehaviour*>& NetworkIdentity::Behaviours() {
  // Components of a networked object are fixed once it is built; the list is read once.
  if (!_behavioursKnown) {
    _behaviours = Owner().GetComponents<NetworkBehaviour>();
    _behavioursKnown = true;
  }
  return _behaviours;
}

NetworkBehaviour* NetworkIdentity::BehaviourAt(std::size_t index) {
  const auto& all = Behaviours();
  return index < all.size() ? all[index] : nullptr;
}

std::string NetworkIdentity::Describe() const {
  return "object '" + Owner().Name() + "' (network id " + std::to_string(_netId) + ")";
}

void NetworkIdentity::OnDestroy() {
  NetworkSession* session = Session();
  if (!session) return;
  session->Server().OnIdentityDestroyed(*this);
  session->Client().OnIdentityDestroyed(*this);
}

std::uint32_t NetIdOfObject(const SceneObject* object) {
  auto* identity = object ? object->GetComponent<NetworkIdentity>() : nullptr;
  return identity ? identity->NetId() : 0;
}

SceneObject* FindNetObject(Runtime* runtime, std::uint32_t netId) {
  if (!runtime) return nullptr;
  NetworkSession* session = NetworkSession::Find(*runtime);
  if (!session) return nullptr;
  NetworkIdentity* identity =
      session->IsServerActive() ? session->Server().FindSpawned(netId) : session->Client().FindSpawned(netId);
  return identity ? &identity->Owner() : nullptr;
}

}  // namespace tamo::engine
