#include "engine/net/NetworkGuards.h"

#include "engine/core/Runtime.h"
#include "engine/net/NetworkSession.h"

namespace tamo::engine {

std::string MethodSignature(std::string_view returnType, std::string_view className, std::string_view method,
                            std::initializer_list<std::string_view> parameterTypes) {
  std::string text;
  text.append(returnType).append(" ").append(className).append("::").append(method).append("(");
  bool first = true;
  for (std::string_view type : parameterTypes) {
    if (!first) text += ", ";
    text.append(type);
    first = false;
  }
  return text + ")";
}

std::string ServerOnlyText(std::string_view signature) {
  return "[Server] function '" + std::string(signature) + "' called on client";
}

std::string ClientOnlyText(std::string_view signature) {
  return "[Client] function '" + std::string(signature) + "' called on server";
}

std::string CommandOnClientText(std::string_view name) {
  return "Command " + std::string(name) + " called on client.";
}

std::string RpcOnServerText(std::string_view name) {
  return "RPC " + std::string(name) + " called on server.";
}

std::string TargetRpcOnServerText(std::string_view name) {
  return "TargetRPC " + std::string(name) + " called on server.";
}

void LogCommandOnClient(LogSink& log, std::string_view name) {
  log.Write(LogType::Error, CommandOnClientText(name));
}

void LogRpcOnServer(LogSink& log, std::string_view name) { log.Write(LogType::Error, RpcOnServerText(name)); }

void LogTargetRpcOnServer(LogSink& log, std::string_view name) {
  log.Write(LogType::Error, TargetRpcOnServerText(name));
}

void LogCommandWithoutAuthority(LogSink& log) { log.Write(LogType::Warning, kCommandWithoutAuthorityText); }

bool ServerGuard(Runtime& runtime, std::string_view signature) {
  NetworkSession* session = NetworkSession::Find(runtime);
  if (session && session->IsServerActive()) return true;
  runtime.Log().Write(LogType::Warning, ServerOnlyText(signature));
  return false;
}

bool ClientGuard(Runtime& runtime, std::string_view signature) {
  NetworkSession* session = NetworkSession::Find(runtime);
  if (session && session->IsClientActive()) return true;
  runtime.Log().Write(LogType::Warning, ClientOnlyText(signature));
  return false;
}

}  // namespace tamo::engine
