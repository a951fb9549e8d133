#pragma once

#include <cstdint>

#include "engine/net/NetMessages.h"
#include "engine/net/NetStream.h"
#include "engine/net/NetworkMember.h"

namespace tamo::engine {

class NetworkIdentity;
class NetworkBehaviour;

// The replicated state of one object: a packed mask of the behaviours included, then each
// included behaviour's members (a packed dirty mask and the values whose bits are set).
void WriteObjectState(NetworkIdentity& identity, NetWriter& writer, bool initial, std::uint64_t behaviours);
bool ReadObjectState(NetworkIdentity& identity, NetReader& reader, bool initial, PendingChanges& changes);
// The behaviour's index among its object's networked behaviours, or -1.
int BehaviourIndex(NetworkIdentity& identity, const NetworkBehaviour& behaviour);
// A command or broadcast of a behaviour of the object, with its encoded arguments.
NetWriter EncodeMethodCall(MessageKind kind, NetworkIdentity& identity, const NetworkBehaviour& behaviour,
                           const NetMethod& method, const NetWriter& args);

}  // namespace tamo::engine
