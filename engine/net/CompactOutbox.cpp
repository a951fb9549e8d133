#include "engine/net/CompactOutbox.h"

namespace tamo::engine {

std::optional<std::uint32_t> CompactOutbox::IndexOf(const std::string& assetId) {
  if (auto it = _table.find(assetId); it != _table.end()) return it->second;
  if (_table.size() >= kMaxCompactTemplates || assetId.empty() || assetId.size() > kMaxAssetId)
    return std::nullopt;
  auto index = static_cast<std::uint32_t>(_table.size());
  _table.emplace(assetId, index);
  _newTemplates.push_back(assetId);
  return index;
}

std::size_t CompactOutbox::Bytes() const {
  std::size_t bytes = 4 + 7 * _spawns.size() + 2 * _removals.size();
  for (const std::string& assetId : _newTemplates) bytes += 1 + assetId.size();
  return bytes;
}

CompactSpawnsMessage CompactOutbox::Take() {
  CompactSpawnsMessage batch;
  batch.newTemplates = std::move(_newTemplates);
  batch.spawns.reserve(_spawns.size());
  for (auto& [netId, spawn] : _spawns) batch.spawns.push_back(spawn);
  batch.removals.assign(_removals.begin(), _removals.end());
  _newTemplates.clear();
  _spawns.clear();
  _removals.clear();
  return batch;
}

}  // namespace tamo::engine
