#include "engine/net/NetworkIdentity.h"

#include "engine/core/Runtime.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/net/NetworkTransform.h"

namespace tamo::engine {

NetworkSession* NetworkIdentity::Session() const {
  return Registry() ? NetworkSession::Find(runtime()) : nullptr;
}

NetworkConnection* NetworkIdentity::ConnectionToClient() const {
  NetworkSession* session = Session();
  return session && _owner ? session->Server().FindConnection(_owner) : nullptr;
}

const std::vector<NetworkBehaviour*>& NetworkIdentity::Behaviours() {
  // The wire indices are fixed by the object as it was built, so the list is read once,
  // behaviours about to be destroyed included; each read then clears the ones since freed.
  if (!_behavioursKnown) {
    for (const auto& component : Owner().Components())
      if (auto* behaviour = dynamic_cast<NetworkBehaviour*>(component.get())) {
        if (dynamic_cast<NetworkTransform*>(behaviour) && _behaviours.size() <= 0xff)
          _transformIndices.push_back(static_cast<std::uint8_t>(_behaviours.size()));
        _behaviours.push_back(behaviour);
        _behaviourRefs.emplace_back(behaviour);
      }
    _behavioursKnown = true;
    return _behaviours;
  }
  for (std::size_t i = 0; i < _behaviours.size(); ++i)
    if (_behaviours[i] && !_behaviourRefs[i]) _behaviours[i] = nullptr;
  return _behaviours;
}

const std::vector<std::uint8_t>& NetworkIdentity::TransformIndices() {
  Behaviours();
  return _transformIndices;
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
