/*
 * Gathers one client's compact spawns and removals until Take turns them into a sorted batch
 * message. IndexOf comes before AddSpawn, because a CompactSpawn carries a table index rather than
 * the asset id. The table outlives each batch, while the lists of new templates, spawns and
 * removals are emptied by Take.
 */
#include "engine/net/CompactOutbox.h"

#include <algorithm>

namespace tamo::engine {

std::optional<std::uint32_t> CompactOutbox::IndexOf(const std::string& assetId) {
  if (auto it = _table.find(assetId); it != _table.end()) return it->second;
  if (_table.size() >= kMaxCompactTemplates || assetId.empty() || assetId.size() > kMaxAssetId)
    return std::nullopt;
  // Entries are never erased, so the size is the next free index. The client numbers templates as
  // they arrive, so _newTemplates has to keep this order.
  auto index = static_cast<std::uint32_t>(_table.size());
  _table.emplace(assetId, index);
  _newTemplates.push_back(assetId);
  return index;
}

void CompactOutbox::AddSpawn(const CompactSpawn& spawn) {
  if (!_spawns.empty() && spawn.netId <= _spawns.back().netId) {
    if (CancelSpawn(spawn.netId)) {
      AddSpawn(spawn);
      return;
    }
    // An id such as 5 after 7 breaks the order: CancelSpawn then searches linearly and Take has to
    // sort.
    _spawnsAscending = false;
  }
  _spawns.push_back(spawn);
}

bool CompactOutbox::CancelSpawn(std::uint32_t netId) {
  auto byId = [](const CompactSpawn& spawn, std::uint32_t id) { return spawn.netId < id; };
  auto it = _spawnsAscending ? std::lower_bound(_spawns.begin(), _spawns.end(), netId, byId)
                             : std::find_if(_spawns.begin(), _spawns.end(),
                                            [&](const CompactSpawn& spawn) { return spawn.netId == netId; });
  if (it == _spawns.end() || it->netId != netId) return false;
  _spawns.erase(it);
  return true;
}

std::size_t CompactOutbox::Bytes() const {
  std::size_t bytes = 4 + 7 * _spawns.size() + 2 * _removals.size();
  for (const std::string& assetId : _newTemplates) bytes += 1 + assetId.size();
  return bytes;
}

CompactSpawnsMessage CompactOutbox::Take() {
  CompactSpawnsMessage batch;
  batch.newTemplates = std::move(_newTemplates);
  if (!_spawnsAscending)
    std::sort(_spawns.begin(), _spawns.end(),
              [](const CompactSpawn& a, const CompactSpawn& b) { return a.netId < b.netId; });
  // Copied rather than moved: the outbox keeps its room for the next batch.
  batch.spawns.assign(_spawns.begin(), _spawns.end());
  // The reader refuses a difference of zero between ids, so a repeated removal must be dropped
  // here.
  std::sort(_removals.begin(), _removals.end());
  batch.removals.assign(_removals.begin(), std::unique(_removals.begin(), _removals.end()));
  _newTemplates.clear();
  _spawns.clear();
  _spawnsAscending = true;
  _removals.clear();
  return batch;
}

}  // namespace tamo::engine
