/*
 * Gives a runtime one server and one client on first use and steps both from two frame hooks, the
 * server ahead of the client in each phase. A session counts as made only once Bind has set
 * _runtime; before that, Find returns null and the destructor has nothing to undo.
 */
#include "engine/net/NetworkSession.h"

#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkServer.h"

namespace tamo::engine {

NetworkSession& NetworkSession::Of(Runtime& runtime) {
  NetworkSession& session = runtime.GetServices().Get<NetworkSession>();
  if (!session._runtime) session.Bind(runtime);
  return session;
}

NetworkSession* NetworkSession::Find(Runtime& runtime) {
  NetworkSession* session = runtime.GetServices().Find<NetworkSession>();
  return session && session->_runtime ? session : nullptr;
}

void NetworkSession::Bind(Runtime& runtime) {
  _runtime = &runtime;
  _server = std::make_unique<NetworkServer>(runtime, *this);
  _client = std::make_unique<NetworkClient>(runtime, *this);
  _receiveHook = runtime.AddFrameHook(FramePhase::NetworkReceive, [this] {
    _server->Receive();
    _client->Receive();
  });
  _sendHook = runtime.AddFrameHook(FramePhase::NetworkSend, [this] {
    _server->Send();
    _client->Send();
  });
}

// Both hooks capture this, so they come off before the server and client they call are stopped and
// freed. The client disconnects while the server still exists.
NetworkSession::~NetworkSession() {
  if (!_runtime) return;
  _runtime->RemoveFrameHook(_receiveHook);
  _runtime->RemoveFrameHook(_sendHook);
  _client->Disconnect();
  _server->Shutdown();
  _client.reset();
  _server.reset();
}

bool NetworkSession::IsServerActive() const { return _server && _server->Active(); }
bool NetworkSession::IsClientActive() const { return _client && _client->Active(); }

}  // namespace tamo::engine
