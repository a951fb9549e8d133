// What the server does with the messages clients send, and the calls it sends them.
#include "engine/core/Runtime.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkGuards.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkState.h"
#include "engine/net/NetworkTransform.h"

namespace tamo::engine {

// HandleMessage finds the connection, reads the kind byte, insists on a hello and passes the rest
// to the handler for that kind. The handlers here parse first, then check state and ownership, and
// only then act. Failed checks are logged through Refuse, often by way of Drop, so they count
// against the connection's cap on log lines. SendRpc and SendTargetRpc go the other way: they
// encode a call for remote clients and run it directly for the host's own.
void NetworkServer::Drop(MessageKind kind, NetworkConnection& connection, const std::string& reason) {
  Refuse(connection, std::string("Dropped ") + MessageKindName(kind) + " message from " +
                         connection.Describe() + ": " + reason);
}

void NetworkServer::HandleMessage(ConnectionId from, std::span<const std::uint8_t> bytes, Channel) {
  NetworkConnection* connection = FindConnection(from);
  // Messages that arrive after closing has begun are ignored without a log line.
  if (!connection || connection->_closing) return;
  std::optional<MessageKind> kind = PeekKind(bytes);
  if (!kind) {
    // No kind means either an empty message or an unknown first byte, so bytes[0] may be read only
    // once emptiness is ruled out.
    Refuse(*connection, bytes.empty() ? "Dropped an empty message from " + connection->Describe()
                                      : "Dropped a message of unknown kind " + std::to_string(bytes[0]) +
                                            " from " + connection->Describe());
    return;
  }
  // The kind byte has been read already. Dropping it is in range, since a message that has a kind
  // has at least one byte.
  NetReader reader(bytes.subspan(1), &_runtime);
  // Hello passes this gate even on a connection that has already said it; HandleHello drops the
  // repeat itself.
  if (!connection->IsAuthenticated() && *kind != MessageKind::Hello) {
    Drop(*kind, *connection, "the connection has not said hello");
    return;
  }
  switch (*kind) {
    case MessageKind::Hello:
      HandleHello(*connection, reader);
      break;
    case MessageKind::Ready:
      HandleReady(*connection, reader);
      break;
    case MessageKind::AddPlayer:
      HandleAddPlayer(*connection, reader);
      break;
    case MessageKind::Command:
      HandleCommand(*connection, reader);
      break;
    case MessageKind::Rpc:
    case MessageKind::TargetRpc:
      HandleClientCall(*connection, reader, *kind);
      break;
    case MessageKind::ClientTransform:
      HandleClientTransform(*connection, reader);
      break;
    case MessageKind::SnapshotAck:
      HandleSnapshotAck(*connection, reader);
      break;
    default:
      Drop(*kind, *connection, "clients do not send this");
      break;
  }
}

void NetworkServer::HandleHello(NetworkConnection& connection, NetReader& reader) {
  HelloMessage hello;
  // Bytes left over after the message count as an error too, so a hello with a longer tail is
  // dropped.
  if (!hello.Serialize(reader) || !reader.ExpectEnd())
    return Drop(MessageKind::Hello, connection, reader.Error());
  if (connection.IsAuthenticated())
    return Drop(MessageKind::Hello, connection, "the connection already said hello");
  if (hello.protocolVersion != kNetProtocolVersion) {
    Refuse(connection, "Refused " + connection.Describe() + ": protocol version " +
                           std::to_string(hello.protocolVersion) + ", this server speaks " +
                           std::to_string(kNetProtocolVersion));
    Disconnect(connection);
    return;
  }
  // CanObserve shows nothing to an unauthenticated connection, so the mark is set before onConnect
  // gets a chance to act on it.
  connection._authenticated = true;
  _transport->Accept(connection.Id());
  WelcomeMessage welcome;
  // One flag both tells the client that a scene change follows and decides below whether it is
  // sent, so the two cannot disagree.
  welcome.sceneFollows = !networkSceneName.empty();
  NetWriter message = EncodeMessage(welcome);
  SendTo(connection, message.Bytes(), Channel::ReliableOrdered);
  if (welcome.sceneFollows) SendSceneChange(connection, networkSceneName, false);
  if (onConnect) _runtime.Guard([&] { onConnect(connection); });
}

void NetworkServer::HandleReady(NetworkConnection& connection, NetReader& reader) {
  ReadyMessage ready;
  if (!ready.Serialize(reader) || !reader.ExpectEnd())
    return Drop(MessageKind::Ready, connection, reader.Error());
  // The new list replaces the old one instead of adding to it. It must be in place before the
  // client is made ready, because CanObserve looks up a placed object's scene here.
  connection._loadedScenes = std::set<std::string>(ready.loadedScenes.begin(), ready.loadedScenes.end());
  // A game that sets onReady takes over the decision: the connection is then not made ready here,
  // and the callback has to see to it.
  if (onReady)
    _runtime.Guard([&] { onReady(connection); });
  else
    SetClientReady(connection);
}

void NetworkServer::HandleAddPlayer(NetworkConnection& connection, NetReader& reader) {
  AddPlayerMessage add;
  if (!add.Serialize(reader) || !reader.ExpectEnd())
    return Drop(MessageKind::AddPlayer, connection, reader.Error());
  if (!connection.isReady) return Drop(MessageKind::AddPlayer, connection, "the connection is not ready");
  if (connection.PlayerIdentity())
    return Drop(MessageKind::AddPlayer, connection, "the connection has a player");
  // The server makes no player of its own accord: without a callback, a valid request has no
  // effect.
  if (onAddPlayer) _runtime.Guard([&] { onAddPlayer(connection); });
}

namespace {
// The behaviour and method a call names, or a reason it names none.
struct CallTarget {
  NetworkIdentity* identity = nullptr;
  NetworkBehaviour* behaviour = nullptr;
  NetMethod* method = nullptr;
  std::string problem;
};

// Resolves the object, then the component, then the method, and stops at the first that is
// missing. An empty problem means that all three pointers are set, which is what lets callers use
// them without further checks.
CallTarget FindTarget(NetworkIdentity* identity, const CallMessage& call) {
  CallTarget target;
  target.identity = identity;
  if (!identity) {
    target.problem = "unknown network id " + std::to_string(call.netId);
    return target;
  }
  target.behaviour = identity->BehaviourAt(call.component);
  if (!target.behaviour) {
    target.problem = identity->Describe() + " has no networked behaviour " + std::to_string(call.component);
    return target;
  }
  target.method = target.behaviour->FindMethod(call.method);
  if (!target.method)
    target.problem = target.behaviour->Describe() + " has no method " + std::to_string(call.method);
  return target;
}
}  // namespace

void NetworkServer::HandleCommand(NetworkConnection& connection, NetReader& reader) {
  CallMessage call;
  // The end of the message is not checked here, because the arguments follow the call's header in
  // the same reader and Invoke reads them from there.
  if (!call.Serialize(reader)) return Drop(MessageKind::Command, connection, reader.Error());
  CallTarget target = FindTarget(FindSpawned(call.netId), call);
  if (!target.problem.empty()) return Drop(MessageKind::Command, connection, target.problem);
  if (target.method->Kind() != NetMethodKind::Command)
    return Drop(MessageKind::Command, connection, target.method->Name() + " is not a command");
  // Ownership is checked ahead of the rate, so a command on somebody else's object costs a refusal
  // line but draws nothing from the method's bucket.
  if (target.identity->OwnerId() != connection.Id())
    return Refuse(connection, "Refused command " + target.method->Name() + " on " +
                                  target.identity->Describe() + " from " + connection.Describe() +
                                  ": the connection does not own the object");
  // No line is needed here: on overspending, AdmitCommand has already logged the reason and closed
  // the connection.
  if (!AdmitCommand(connection, call, *target.method)) return;
  if (!target.method->Invoke(reader))
    Drop(MessageKind::Command, connection, "arguments of " + target.method->Name() + ": " + reader.Error());
}

// Every path ends in a log line and none runs the method. The target is looked up only so that the
// refusal can name the method.
void NetworkServer::HandleClientCall(NetworkConnection& connection, NetReader& reader, MessageKind kind) {
  CallMessage call;
  if (!call.Serialize(reader)) return Drop(kind, connection, reader.Error());
  CallTarget target = FindTarget(FindSpawned(call.netId), call);
  if (!target.problem.empty()) return Drop(kind, connection, target.problem);
  Refuse(connection, kind == MessageKind::Rpc ? RpcOnServerText(target.method->Name())
                                              : TargetRpcOnServerText(target.method->Name()));
}

void NetworkServer::HandleClientTransform(NetworkConnection& connection, NetReader& reader) {
  TransformMessage move;
  move.kind = MessageKind::ClientTransform;
  if (!move.Serialize(reader) || !reader.ExpectEnd())
    return Drop(MessageKind::ClientTransform, connection, reader.Error());
  NetworkIdentity* identity = FindSpawned(move.netId);
  if (!identity)
    return Drop(MessageKind::ClientTransform, connection, "unknown network id " + std::to_string(move.netId));
  // The cast of a null pointer gives null, so a missing component and one of another type are both
  // caught by the next check.
  auto* mover = dynamic_cast<NetworkTransform*>(identity->BehaviourAt(move.component));
  if (!mover)
    return Drop(MessageKind::ClientTransform, connection,
                identity->Describe() + " has no NetworkTransform there");
  // Two things must hold: the sender owns the object, and this transform is set to take its
  // movement from the owner. Owning the object is not enough by itself.
  if (identity->OwnerId() != connection.Id() || !mover->clientAuthority)
    return Refuse(connection, "Refused movement of " + identity->Describe() + " from " +
                                  connection.Describe() + ": the connection may not move the object");
  mover->OnClientSnapshot(move);
}

void NetworkServer::SendRpc(NetworkBehaviour& behaviour, NetMethod& method, const NetWriter& args,
                            const std::function<void()>& runLocal) {
  NetworkIdentity* identity = behaviour.Identity();
  // IsServer holds from Spawn until Forget clears it, so a call on an object that is not on the
  // network goes nowhere, without a log line.
  if (!identity || !identity->IsServer()) return;
  NetWriter message = EncodeMethodCall(MessageKind::Rpc, *identity, behaviour, method, args);
  // The host's own client is left out of the send and gets the call through runLocal instead, and
  // only if it observes the object.
  bool local = identity->_observers.contains(kLocalConnection);
  SendToObservers(*identity, message.Bytes(), Channel::ReliableOrdered, kLocalConnection);
  if (local) _runtime.Guard(runLocal);
}

void NetworkServer::SendTargetRpc(NetworkConnection& target, NetworkBehaviour& behaviour, NetMethod& method,
                                  const NetWriter& args, const std::function<void()>& runLocal) {
  NetworkIdentity* identity = behaviour.Identity();
  if (!identity || !identity->IsServer()) return;
  // The host's own client shares the process, so its call runs at once and is never encoded.
  if (target.IsLocal()) {
    _runtime.Guard(runLocal);
    return;
  }
  NetWriter message = EncodeMethodCall(MessageKind::TargetRpc, *identity, behaviour, method, args);
  SendTo(target, message.Bytes(), Channel::ReliableOrdered);
}

}  // namespace tamo::engine
