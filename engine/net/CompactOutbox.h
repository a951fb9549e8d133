#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/net/CompactSpawnMessage.h"

namespace tamo::engine {

// The server's side of one client's compact form: the table of templates the client has been
// told of, and the compact spawns and removals that wait to go out as one batch.
class CompactOutbox {
 public:
  // The template's index in the client's table; a template new to it is added and goes out
  // with the next batch. Nothing when the table is full.
  std::optional<std::uint32_t> IndexOf(const std::string& assetId);
  void AddSpawn(const CompactSpawn& spawn) { _spawns[spawn.netId] = spawn; }
  // Takes back a spawn that has not gone out: true if there was one, and then neither the
  // spawn nor a removal is sent.
  bool CancelSpawn(std::uint32_t netId) { return _spawns.erase(netId) > 0; }
  void AddRemoval(std::uint32_t netId) { _removals.insert(netId); }

  bool Empty() const { return _spawns.empty() && _removals.empty(); }
  // About what the batch will take on the wire.
  std::size_t Bytes() const;
  // The waiting batch as a message; the outbox is empty again.
  CompactSpawnsMessage Take();

 private:
  std::map<std::string, std::uint32_t> _table;
  std::vector<std::string> _newTemplates;
  std::map<std::uint32_t, CompactSpawn> _spawns;
  std::set<std::uint32_t> _removals;
};

}  // namespace tamo::engine
