#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/net/NetTypeName.h"

namespace tamo::engine {

class LogSink;
class Runtime;

// The texts the networking layer writes when a networked method runs on the wrong side or
// without authority. They go straight to the device's log: no prefix, no level gate.
std::string ServerOnlyText(std::string_view signature);    // "[Server] function '...' called on client"
std::string ClientOnlyText(std::string_view signature);    // "[Client] function '...' called on server"
std::string CommandOnClientText(std::string_view name);    // "Command X called on client."
std::string RpcOnServerText(std::string_view name);        // "RPC X called on server."
std::string TargetRpcOnServerText(std::string_view name);  // "TargetRPC X called on server."
inline constexpr const char* kCommandWithoutAuthorityText =
    "Trying to send command for object without authority.";

void LogCommandOnClient(LogSink& log, std::string_view name);
void LogRpcOnServer(LogSink& log, std::string_view name);
void LogTargetRpcOnServer(LogSink& log, std::string_view name);
void LogCommandWithoutAuthority(LogSink& log);

// Guards for server-only and client-only methods: true when the side runs on this device;
// otherwise the warning is written and the caller returns its type's default:
//   if (!ServerGuard(runtime(), "void MatchManager::MatchStart()")) return;
bool ServerGuard(Runtime& runtime, std::string_view signature);
bool ClientGuard(Runtime& runtime, std::string_view signature);

// "R Class::Method(A, B)" from type names as the calling code writes them, without namespaces:
// MethodSignature("bool", "PlayerController", "CanFire", {"Vector3", "float"}) is
// "bool PlayerController::CanFire(Vector3, float)".
std::string MethodSignature(std::string_view returnType, std::string_view className, std::string_view method,
                            std::initializer_list<std::string_view> parameterTypes = {});

// "R Class::Method(A, B)" from the types, for the guards above.
template <class R, class... Args>
std::string MethodSignature(std::string_view className, std::string_view method) {
  return NetTypeName<R>() + " " + std::string(className) + "::" + std::string(method) + "(" +
         NetTypeList<Args...>() + ")";
}

}  // namespace tamo::engine
