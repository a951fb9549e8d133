#pragma once

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/Runtime.h"
#include "engine/net/NetSerialize.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkGuards.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"

namespace tamo::engine {

namespace detail {
template <class... Args, std::size_t... I>
bool ReadArguments(NetReader& reader, std::tuple<Args...>& values, std::index_sequence<I...>) {
  return (SerializeValue(reader, std::get<I>(values)) && ...);
}

template <class... Args>
NetWriter WriteArguments(Runtime& runtime, Args... args) {
  NetWriter writer(&runtime);
  (SerializeValue(writer, args), ...);
  return writer;
}

// A networked method's body: a member function of the declaring behaviour.
template <class... Args>
class MethodBody : public NetMethod {
 public:
  template <class C, class F>
  MethodBody(C* owner, NetMethodKind kind, std::string name, F body)
      : NetMethod(owner, kind, std::move(name)) {
    static_assert(std::is_invocable_v<F, C*, Args...>, "the body must take the method's argument types");
    _body = [owner, body](Args... args) { std::invoke(body, owner, std::move(args)...); };
  }

  bool Invoke(NetReader& reader) override {
    std::tuple<Args...> values;
    if (!ReadArguments(reader, values, std::index_sequence_for<Args...>{}) || !reader.ExpectEnd())
      return false;
    // What arrives here came over the network; a command's body may want to know.
    const bool command = Kind() == NetMethodKind::Command;
    if (command) BeginRemoteCommand();
    Behaviour().runtime().Guard([&] { std::apply(_body, std::move(values)); });
    if (command) EndRemoteCommand();
    return true;
  }

 protected:
  void Run(Args... args) {
    Behaviour().runtime().Guard([&] { _body(std::move(args)...); });
  }
  std::string Signature() const { return MethodSignature<void, Args...>(Behaviour().ClassName(), Name()); }

  std::function<void(Args...)> _body;
};
}  // namespace detail

// A server command: called on the client that owns the object, it runs on the server.
//   Command<float, Vector3> CmdFire{this, "CmdFire", &Player::CmdFireServer};
//   CmdFire(2.f, aim);
// Server code calling it runs the body directly. A client without authority over the
// object does not send it ("Trying to send command for object without authority.").
// A command a person gives by hand declares that rate; a client calling it faster is closed:
//   Command<bool> CmdPause{this, "CmdPause", &Player::CmdPauseServer, kHumanRate};
template <NetValue... Args>
class Command final : public detail::MethodBody<Args...> {
 public:
  template <class C, class F>
  Command(C* owner, std::string name, F body, std::optional<RateLimit> rate = {})
      : detail::MethodBody<Args...>(owner, NetMethodKind::Command, std::move(name), body) {
    this->_rate = rate;
  }

  void operator()(Args... args) {
    NetworkBehaviour& behaviour = this->Behaviour();
    if (behaviour.IsServer()) {
      this->Run(std::move(args)...);
      return;
    }
    NetworkSession* session = behaviour.Session();
    if (!session || !session->IsClientActive() || !behaviour.HasAuthority()) {
      LogCommandWithoutAuthority(behaviour.runtime().Log());
      return;
    }
    NetWriter written = detail::WriteArguments(behaviour.runtime(), std::move(args)...);
    session->Client().SendCommand(behaviour, *this, written);
  }
};

// A client broadcast: called on the server, it runs on every client observing the
// object, the host's own client included (there it runs at once).
template <NetValue... Args>
class ClientRpc final : public detail::MethodBody<Args...> {
 public:
  template <class C, class F>
  ClientRpc(C* owner, std::string name, F body)
      : detail::MethodBody<Args...>(owner, NetMethodKind::Rpc, std::move(name), body) {}

  void operator()(Args... args) {
    NetworkBehaviour& behaviour = this->Behaviour();
    if (!behaviour.IsServer()) {
      behaviour.runtime().Log().Write(LogType::Warning, ServerOnlyText(this->Signature()));
      return;
    }
    NetWriter written = detail::WriteArguments(behaviour.runtime(), args...);
    behaviour.Session()->Server().SendRpc(behaviour, *this, written, [&] { this->_body(args...); });
  }
  // The same broadcast, but only to remote clients: for server code that has already done on
  // the shared object what the body would do on the host's own client.
  void SendToRemoteClients(Args... args) {
    NetworkBehaviour& behaviour = this->Behaviour();
    if (!behaviour.IsServer()) {
      behaviour.runtime().Log().Write(LogType::Warning, ServerOnlyText(this->Signature()));
      return;
    }
    NetWriter written = detail::WriteArguments(behaviour.runtime(), std::move(args)...);
    behaviour.Session()->Server().SendRpc(behaviour, *this, written, [] {});
  }
};

// A targeted client call: called on the server, it runs on one client only (by default
// the object's owner).
template <NetValue... Args>
class TargetRpc final : public detail::MethodBody<Args...> {
 public:
  template <class C, class F>
  TargetRpc(C* owner, std::string name, F body)
      : detail::MethodBody<Args...>(owner, NetMethodKind::TargetRpc, std::move(name), body) {}

  void operator()(Args... args) {
    NetworkBehaviour& behaviour = this->Behaviour();
    NetworkConnection* owner = behaviour.IsServer() ? behaviour.ConnectionToClient() : nullptr;
    if (behaviour.IsServer() && !owner) {
      behaviour.runtime().Log().Write(LogType::Warning,
                                      this->Name() + " has no owner to go to: " + behaviour.Describe());
      return;
    }
    Send(owner, std::move(args)...);
  }
  void To(NetworkConnection& connection, Args... args) { Send(&connection, std::move(args)...); }

 private:
  void Send(NetworkConnection* connection, Args... args) {
    NetworkBehaviour& behaviour = this->Behaviour();
    if (!behaviour.IsServer() || !connection) {
      behaviour.runtime().Log().Write(LogType::Warning, ServerOnlyText(this->Signature()));
      return;
    }
    NetWriter written = detail::WriteArguments(behaviour.runtime(), args...);
    behaviour.Session()->Server().SendTargetRpc(*connection, behaviour, *this, written,
                                                [&] { this->_body(args...); });
  }
};

}  // namespace tamo::engine
