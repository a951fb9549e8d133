#pragma once

#include <cstdint>
#include <map>
#include <optional>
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
  // A second spawn of the same object before the batch goes replaces the first.
  void AddSpawn(const CompactSpawn& spawn);
  // Takes back a spawn that has not gone out: true if there was one, and then neither the
  // spawn nor a removal is sent.
  bool CancelSpawn(std::uint32_t netId);
  void AddRemoval(std::uint32_t netId) { _removals.push_back(netId); }

  bool Empty() const { return _spawns.empty() && _removals.empty(); }
  // About what the batch will take on the wire.
  std::size_t Bytes() const;
  // The waiting batch as a message; the outbox is empty again.
  CompactSpawnsMessage Take();

 private:
  std::map<std::string, std::uint32_t> _table;
  std::vector<std::string> _newTemplates;
  // Kept in the order they came, which is nearly always ascending network ids (the server
  // gives them out in order); the batch sorts them when it goes.
  std::vector<CompactSpawn> _spawns;
  bool _spawnsAscending = true;
  std::vector<std::uint32_t> _removals;
};

}  // namespace tamo::engine
