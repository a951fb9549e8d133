/*
 * Turns an object's networked behaviours into bytes and back: a mask of up to 64 bits, then the
 * state of each included behaviour in index order. No lengths are written here between the states,
 * so both devices need the same behaviours in the same order. Method calls name their behaviour by
 * the same index.
 */
#include "engine/net/NetworkState.h"

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkIdentity.h"

namespace tamo::engine {

void WriteObjectState(NetworkIdentity& identity, NetWriter& writer, bool initial, std::uint64_t behaviours) {
  const auto& all = identity.Behaviours();
  // Bits are cleared before the mask is written, so it matches the states that follow: of three
  // behaviours with the middle one destroyed, 0b111 goes out as 0b101.
  for (std::size_t i = 0; i < all.size() && i < 64; ++i)
    if (!all[i]) behaviours &= ~(std::uint64_t{1} << i);  // destroyed: nothing to send
  writer.Packed(behaviours);
  for (std::size_t i = 0; i < all.size() && i < 64; ++i)
    if (behaviours & (std::uint64_t{1} << i)) all[i]->WriteState(writer, initial);
}

bool ReadObjectState(NetworkIdentity& identity, NetReader& reader, bool initial, PendingChanges& changes) {
  const auto& all = identity.Behaviours();
  std::uint64_t mask = 0;
  if (!reader.Packed(mask)) return false;
  // The size test comes first because shifting by 64 is undefined. With two behaviours, a mask of
  // 0b100 shifts down to 1 and fails.
  if (all.size() < 64 && (mask >> all.size()) != 0)
    return reader.Fail("behaviour mask names behaviours the object does not have");
  for (std::size_t i = 0; i < all.size() && i < 64; ++i) {
    if (!(mask & (std::uint64_t{1} << i))) continue;
    if (!all[i]) return reader.Fail("state for a networked behaviour destroyed here");
    if (!all[i]->ReadState(reader, initial, changes)) return false;
  }
  return true;
}

int BehaviourIndex(NetworkIdentity& identity, const NetworkBehaviour& behaviour) {
  const auto& all = identity.Behaviours();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == &behaviour) return static_cast<int>(i);
  return -1;
}

NetWriter EncodeMethodCall(MessageKind kind, NetworkIdentity& identity, const NetworkBehaviour& behaviour,
                           const NetMethod& method, const NetWriter& args) {
  CallMessage call;
  call.kind = kind;
  call.netId = identity.NetId();
  call.component = static_cast<std::uint8_t>(BehaviourIndex(identity, behaviour));
  call.method = static_cast<std::uint32_t>(method.Id());
  NetWriter message = EncodeCall(call);
  message.Append(args.Bytes());
  return message;
}

}  // namespace tamo::engine
