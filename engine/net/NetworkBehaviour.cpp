/*
 * Gives a behaviour its network view and carries its members' state. Questions about ids, roles
 * and connections go to the NetworkIdentity on the same object. Members and methods add themselves
 * to the behaviour's lists as they are constructed, and a member's index is also its bit in the
 * dirty mask. SetDirty sets that bit, WriteState sends the mask followed by the chosen members,
 * ReadState takes them in the same order, and ClearDirty resets the record.
 */
#include "engine/net/NetworkBehaviour.h"

#include <boost/core/demangle.hpp>
#include <typeinfo>

#include "engine/core/Runtime.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/scene/SceneObject.h"

namespace tamo::engine {

// Looked up on each call, so the callers below handle an object that has no identity: the id is
// then 0, the roles false and the connection null.
NetworkIdentity* NetworkBehaviour::Identity() const { return Owner().GetComponent<NetworkIdentity>(); }

std::uint32_t NetworkBehaviour::NetId() const {
  NetworkIdentity* identity = Identity();
  return identity ? identity->NetId() : 0;
}

bool NetworkBehaviour::IsServer() const {
  NetworkIdentity* identity = Identity();
  return identity && identity->IsServer();
}

bool NetworkBehaviour::IsClient() const {
  NetworkIdentity* identity = Identity();
  return identity && identity->IsClient();
}

bool NetworkBehaviour::IsLocalPlayer() const {
  NetworkIdentity* identity = Identity();
  return identity && identity->IsLocalPlayer();
}

bool NetworkBehaviour::HasAuthority() const {
  NetworkIdentity* identity = Identity();
  return identity && identity->HasAuthority();
}

NetworkConnection* NetworkBehaviour::ConnectionToClient() const {
  NetworkIdentity* identity = Identity();
  return identity ? identity->ConnectionToClient() : nullptr;
}

NetworkSession* NetworkBehaviour::Session() const {
  return Registry() ? NetworkSession::Find(runtime()) : nullptr;
}

int NetworkBehaviour::Register(SyncMember* member) {
  if (_members.size() >= static_cast<std::size_t>(kMaxMembers)) {
    // The extra member gets index -1, for which SetDirty does nothing, since the mask has no bit
    // for it.
    _members.push_back(member);  // kept so that Spawn refuses the object with a clear message
    return -1;
  }
  _members.push_back(member);
  return static_cast<int>(_members.size()) - 1;
}

int NetworkBehaviour::Register(NetMethod* method) {
  _methods.push_back(method);
  return static_cast<int>(_methods.size()) - 1;
}

void NetworkBehaviour::WriteState(NetWriter& writer, bool initial) {
  std::size_t count = _members.size() < 64 ? _members.size() : 64;
  // Shifting a 64-bit value by 64 is undefined, so a full set is spelled out. Three members give
  // (1 << 3) - 1, binary 111.
  std::uint64_t all = count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
  std::uint64_t mask = initial ? all : (_dirty & all);
  writer.Packed(mask);
  for (std::size_t i = 0; i < count; ++i)
    if (mask & (std::uint64_t{1} << i)) _members[i]->Write(writer, initial);
}

bool NetworkBehaviour::ReadState(NetReader& reader, bool initial, PendingChanges& changes) {
  std::uint64_t mask = 0;
  if (!reader.Packed(mask)) return false;
  std::size_t count = _members.size() < 64 ? _members.size() : 64;
  // With three members, a mask of binary 1000 leaves 1 after the shift and is refused. A full set
  // of 64 has no bits beyond it, and the shift would be undefined.
  if (count < 64 && (mask >> count) != 0)
    return reader.Fail("dirty mask has bits beyond the declared variables");
  // Members carry no length or tag of their own here, so each Read must consume exactly what its
  // Write produced, or the members after it are misread.
  for (std::size_t i = 0; i < count; ++i)
    if ((mask & (std::uint64_t{1} << i)) && !_members[i]->Read(reader, initial, changes)) return false;
  return true;
}

void NetworkBehaviour::ClearDirty() {
  for (std::size_t i = 0; i < _members.size() && i < 64; ++i)
    if (_dirty & (std::uint64_t{1} << i)) _members[i]->ClearChanges();
  _dirty = 0;
}

std::string NetworkBehaviour::ClassName() const { return boost::core::demangle(typeid(*this).name()); }

std::string NetworkBehaviour::Describe() const {
  return ClassName() + " of object '" + Owner().Name() + "' (network id " + std::to_string(NetId()) + ")";
}

// Registering from the constructor works because the behaviour's base part, with its lists, is
// built before the fields of the derived class. Only the pointer is stored at this point.
SyncMember::SyncMember(NetworkBehaviour* owner) : _owner(owner), _index(owner->Register(this)) {}

void SyncMember::SetDirty() {
  if (_index >= 0) _owner->SetDirtyBit(std::uint64_t{1} << _index);
}

bool SyncMember::ServerOwned() const { return _owner->Registry() && _owner->IsServer(); }

bool SyncMember::HostClientSees() const {
  return _owner->Registry() && _owner->IsServer() && _owner->IsClient();
}

NetMethod::NetMethod(NetworkBehaviour* owner, NetMethodKind kind, std::string name)
    : _owner(owner), _kind(kind), _name(std::move(name)), _id(owner->Register(this)) {}

// Objects are destroyed at the end of the frame, so the owner outlives the body it ran.
void NetMethod::BeginRemoteCommand() { ++_owner->_remoteCommands; }
// A count rather than a flag keeps IsRunningRemoteCommand true until the outermost of nested
// commands has ended.
void NetMethod::EndRemoteCommand() { --_owner->_remoteCommands; }

void NetworkBehaviour::RefuseCommand(std::string_view what, std::string_view outsideText) const {
  std::string line(what);
  if (!outsideText.empty()) line += ": \"" + OutsideText(outsideText) + "\"";
  NetworkSession* session = Session();
  NetworkConnection* connection = ConnectionToClient();
  // Without an active server and a client connection there is nobody to charge the refusal to, so
  // the line goes straight to the log.
  if (session && session->IsServerActive() && connection) {
    session->Server().Refuse(*connection, std::move(line));
    return;
  }
  runtime().Log().Write(LogType::Error, std::move(line));
}

}  // namespace tamo::engine
