// What the client does with a batch of compact spawns and removals.
#include "engine/core/Runtime.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"

namespace tamo::engine {

// A part of a batch this client cannot apply; the rest of the batch still is.
void NetworkClient::SkipEntry(const std::string& reason) {
  _runtime.Log().Write(LogType::Warning,
                       "Passed over part of a CompactSpawns message from the server: " + reason);
}

void NetworkClient::HandleCompactSpawns(NetReader& reader) {
  CompactSpawnsMessage batch;
  if (!batch.Serialize(reader) || !reader.ExpectEnd())
    return Drop(MessageKind::CompactSpawns, reader.Error());
  // The whole batch is checked against the table before anything changes, so a batch that
  // does not fit leaves the table and the objects as they were.
  std::size_t tableSize = _compactTemplates.size() + batch.newTemplates.size();
  if (tableSize > kMaxCompactTemplates)
    return Drop(MessageKind::CompactSpawns,
                "the template table would grow past " + std::to_string(kMaxCompactTemplates) + " entries");
  for (const CompactSpawn& spawn : batch.spawns)
    if (spawn.templateIndex >= tableSize)
      return Drop(MessageKind::CompactSpawns, "unknown template index " +
                                                  std::to_string(spawn.templateIndex) + " (the table has " +
                                                  std::to_string(tableSize) + ")");
  _compactTemplates.insert(_compactTemplates.end(), batch.newTemplates.begin(), batch.newTemplates.end());
  // Spawns this client cannot make are told in one line for the batch, however many.
  const CompactSpawn* unmade = nullptr;
  std::size_t unmadeCount = 0;
  for (const CompactSpawn& spawn : batch.spawns) {
    // A spawn handler may leave the server, and the rest of the batch with it.
    if (!_active) return;
    if (SpawnCompact(spawn, _compactTemplates[spawn.templateIndex])) continue;
    if (!unmade) unmade = &spawn;
    ++unmadeCount;
  }
  if (unmade)
    SkipEntry("unknown asset id '" + _compactTemplates[unmade->templateIndex] + "' for network id " +
              std::to_string(unmade->netId) +
              (unmadeCount > 1 ? " (and " + std::to_string(unmadeCount - 1) + " more spawns)" : ""));
  if (_active) RemoveCompact(batch.removals);
}

bool NetworkClient::SpawnCompact(const CompactSpawn& spawn, const std::string& assetId) {
  // Sent again after this client was not ready for a while: it has the object already.
  if (FindSpawned(spawn.netId)) return true;
  SpawnMessage made;
  made.netId = spawn.netId;
  made.assetId = assetId;
  made.position = spawn.pose.Position();
  made.rotation = spawn.pose.Rotation();
  SceneObject* object = MakeObject(made);
  if (!object) return false;
  if (!_active) {
    _runtime.Destroy(object);  // a spawn handler that left the server
    return true;
  }
  auto* identity = object->GetComponent<NetworkIdentity>();
  if (!identity) identity = object->AddComponent<NetworkIdentity>();
  identity->assetId = assetId;
  object->GetTransform().SetPositionAndRotation(made.position, made.rotation);
  identity->_netId = spawn.netId;
  identity->_isClient = true;
  _spawned[spawn.netId] = Ref<NetworkIdentity>(identity);
  Ref<NetworkIdentity> alive(identity);
  const GroundStart start{made.position, made.rotation};
  for (NetworkBehaviour* behaviour : identity->Behaviours())
    if (behaviour && alive) _runtime.Guard([&] { behaviour->OnCompactStart(start); });
  if (!alive) return true;
  if (!object->ActiveSelf()) object->SetActive(true);
  StartObjectOnClient(*identity);
  return true;
}

void NetworkClient::RemoveCompact(const std::vector<std::uint32_t>& removals) {
  std::vector<std::uint32_t> unknown;
  for (std::uint32_t netId : removals) {
    if (NetworkIdentity* identity = FindSpawned(netId))
      RemoveObject(*identity);
    else if (DroppedHere(netId))
      ForgetDropped(netId);
    else
      unknown.push_back(netId);
  }
  if (unknown.empty()) return;
  // One line for the batch, however many ids it names.
  std::string ids;
  for (std::size_t i = 0; i < unknown.size() && i < 8; ++i)
    ids += (i ? ", " : "") + std::to_string(unknown[i]);
  if (unknown.size() > 8) ids += " and " + std::to_string(unknown.size() - 8) + " more";
  SkipEntry(std::string(unknown.size() > 1 ? "removals of unknown network ids "
                                           : "removal of unknown network id ") +
            ids);
}

}  // namespace tamo::engine
