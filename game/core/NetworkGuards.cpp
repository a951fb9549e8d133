/*
 * Builds and logs the lines that report a networked call on the wrong side. The text functions
 * only format; the functions that take a runtime add the severity and write to that runtime's log,
 * and the overloads without one forward to them. They only report and then return, so the calling
 * method has to stop its own work.
 */
#include "game/core/NetworkGuards.h"

#include "engine/core/Runtime.h"

namespace tamo {
namespace {

using engine::LogType;

void Write(engine::Runtime& runtime, LogType type, std::string text) { runtime.Log().Write(type, std::move(text)); }

}  // namespace

std::string MethodSignature(std::string_view returnType, std::string_view className, std::string_view method,
                            std::initializer_list<std::string_view> parameterTypes) {
  std::string text;
  text.append(returnType).append(" ").append(className).append("::").append(method).append("(");
  bool first = true;
  // The separator goes in front of each type but the first, so an empty list gives "()" and one
  // type gets no comma.
  for (std::string_view type : parameterTypes) {
    if (!first) text += ", ";
    text.append(type);
    first = false;
  }
  text += ")";
  return text;
}

std::string ServerOnlyText(std::string_view signature) {
  // The view is copied into a string because + does not join a literal and a string_view.
  return "[Server] function '" + std::string(signature) + "' called on client";
}

std::string ClientOnlyText(std::string_view signature) {
  return "[Client] function '" + std::string(signature) + "' called on server";
}

std::string CommandOnClientText(std::string_view name) { return "Command " + std::string(name) + " called on client."; }
std::string RpcOnServerText(std::string_view name) { return "RPC " + std::string(name) + " called on server."; }
std::string TargetRpcOnServerText(std::string_view name) {
  return "TargetRPC " + std::string(name) + " called on server.";
}

// Expects a whole signature, as MethodSignature builds it, while the command and RPC functions
// below put the bare name they get into their line.
void ServerOnlyWarning(engine::Runtime& runtime, std::string_view signature) {
  Write(runtime, LogType::Warning, ServerOnlyText(signature));
}
void ClientOnlyWarning(engine::Runtime& runtime, std::string_view signature) {
  Write(runtime, LogType::Warning, ClientOnlyText(signature));
}
void CommandOnClient(engine::Runtime& runtime, std::string_view name) {
  Write(runtime, LogType::Error, CommandOnClientText(name));
}
void RpcOnServer(engine::Runtime& runtime, std::string_view name) { Write(runtime, LogType::Error, RpcOnServerText(name)); }
void TargetRpcOnServer(engine::Runtime& runtime, std::string_view name) {
  Write(runtime, LogType::Error, TargetRpcOnServerText(name));
}

// These look up the runtime at the moment of the call, so use them only while one is stepping on
// this thread; elsewhere pass the runtime.
void ServerOnlyWarning(std::string_view signature) { ServerOnlyWarning(engine::Runtime::current(), signature); }
void ClientOnlyWarning(std::string_view signature) { ClientOnlyWarning(engine::Runtime::current(), signature); }
void CommandOnClient(std::string_view name) { CommandOnClient(engine::Runtime::current(), name); }
void RpcOnServer(std::string_view name) { RpcOnServer(engine::Runtime::current(), name); }
void TargetRpcOnServer(std::string_view name) { TargetRpcOnServer(engine::Runtime::current(), name); }

}  // namespace tamo
