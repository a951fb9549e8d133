#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// The lines the networking layer writes when a networked method runs on the wrong side.
// They go straight to the device log: no prefix and no level gate of the logger; only the
// log's own filter applies (at level 0 it lets the errors through, not the warnings).

// A method signature as these lines name it: return type, a blank, Class::Method and
// the parameter types in parentheses, separated by ", ". Types are written as the
// game's code names them, without namespaces: MethodSignature("void", "MatchManager",
// "MatchStart") is "void MatchManager::MatchStart()", and
// MethodSignature("bool", "PlayerController", "CanFire", {"Vector3", "float"}) is
// "bool PlayerController::CanFire(Vector3, float)".
std::string MethodSignature(std::string_view returnType, std::string_view className, std::string_view method,
                            std::initializer_list<std::string_view> parameterTypes = {});

std::string ServerOnlyText(std::string_view signature);   // "[Server] function '...' called on client"
std::string ClientOnlyText(std::string_view signature);   // "[Client] function '...' called on server"
std::string CommandOnClientText(std::string_view name);   // "Command <name> called on client."
std::string RpcOnServerText(std::string_view name);       // "RPC <name> called on server."
std::string TargetRpcOnServerText(std::string_view name); // "TargetRPC <name> called on server."

// Server-only and client-only methods called on the wrong side: warnings.
void ServerOnlyWarning(engine::Runtime& runtime, std::string_view signature);
void ClientOnlyWarning(engine::Runtime& runtime, std::string_view signature);
// Commands and broadcasts that arrive on the wrong side: errors.
void CommandOnClient(engine::Runtime& runtime, std::string_view name);
void RpcOnServer(engine::Runtime& runtime, std::string_view name);
void TargetRpcOnServer(engine::Runtime& runtime, std::string_view name);

// The same on the runtime stepping on this thread.
void ServerOnlyWarning(std::string_view signature);
void ClientOnlyWarning(std::string_view signature);
void CommandOnClient(std::string_view name);
void RpcOnServer(std::string_view name);
void TargetRpcOnServer(std::string_view name);

}  // namespace tamo
