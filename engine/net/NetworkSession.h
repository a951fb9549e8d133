#pragma once

#include <memory>

namespace tamo::engine {

class Runtime;
class NetworkServer;
class NetworkClient;

// The networking state of one device: its server and its client, either or both running
// (both: a host, whose client is served in process). Reached through the runtime:
// NetworkSession::Of(runtime). It steps the server and client in the frame's network
// receive and network send phases.
class NetworkSession {
 public:
  NetworkSession() = default;
  ~NetworkSession();
  NetworkSession(const NetworkSession&) = delete;
  NetworkSession& operator=(const NetworkSession&) = delete;

  // The session of a runtime, made on first use.
  static NetworkSession& Of(Runtime& runtime);
  // The session if one was made.
  static NetworkSession* Find(Runtime& runtime);

  Runtime& GetRuntime() const { return *_runtime; }
  NetworkServer& Server() { return *_server; }
  NetworkClient& Client() { return *_client; }
  const NetworkServer& Server() const { return *_server; }
  const NetworkClient& Client() const { return *_client; }

  bool IsServerActive() const;
  bool IsClientActive() const;
  bool IsHost() const { return IsServerActive() && IsClientActive(); }

 private:
  void Bind(Runtime& runtime);

  Runtime* _runtime = nullptr;
  std::unique_ptr<NetworkServer> _server;
  std::unique_ptr<NetworkClient> _client;
  int _receiveHook = 0;
  int _sendHook = 0;
};

}  // namespace tamo::engine
