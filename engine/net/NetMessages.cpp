/*
 * Names and recognises message kinds, and encodes the two headers whose kind is picked at run
 * time. EncodeMessage takes the kind from the message's type, but CallMessage and TransformMessage
 * each serve several kinds, so these functions write the header's own `kind` byte before its
 * fields.
 */
#include "engine/net/NetMessages.h"

namespace tamo::engine {

const char* MessageKindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Hello:
      return "Hello";
    case MessageKind::Welcome:
      return "Welcome";
    case MessageKind::Ready:
      return "Ready";
    case MessageKind::NotReady:
      return "NotReady";
    case MessageKind::AddPlayer:
      return "AddPlayer";
    case MessageKind::SceneChange:
      return "SceneChange";
    case MessageKind::Spawn:
      return "Spawn";
    case MessageKind::Destroy:
      return "Destroy";
    case MessageKind::State:
      return "State";
    case MessageKind::Command:
      return "Command";
    case MessageKind::Rpc:
      return "Rpc";
    case MessageKind::TargetRpc:
      return "TargetRpc";
    case MessageKind::ServerTransform:
      return "ServerTransform";
    case MessageKind::ClientTransform:
      return "ClientTransform";
    case MessageKind::Snapshot:
      return "Snapshot";
    case MessageKind::SnapshotAck:
      return "SnapshotAck";
    case MessageKind::States:
      return "States";
    case MessageKind::CompactSpawns:
      return "CompactSpawns";
  }
  // Reached only by a value outside the enumeration, such as an unchecked byte cast to
  // MessageKind.
  return "Unknown";
}

std::optional<MessageKind> PeekKind(std::span<const std::uint8_t> bytes) {
  // Kinds run from 1 without gaps, so a range check is enough; a kind added at the end must also
  // become kLastMessageKind.
  if (bytes.empty() || bytes[0] == 0 || bytes[0] > kLastMessageKind) return std::nullopt;
  return static_cast<MessageKind>(bytes[0]);
}

// The writer is returned open, as the method's arguments have to follow the header.
NetWriter EncodeCall(CallMessage header, Runtime* runtime) {
  NetWriter writer(runtime);
  std::uint8_t kind = static_cast<std::uint8_t>(header.kind);
  writer.Byte(kind);
  header.Serialize(writer);
  return writer;
}

NetWriter EncodeTransform(TransformMessage message) {
  NetWriter writer;
  std::uint8_t kind = static_cast<std::uint8_t>(message.kind);
  writer.Byte(kind);
  message.Serialize(writer);
  return writer;
}

}  // namespace tamo::engine
