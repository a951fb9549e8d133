#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// Replaces the path-search graphs of a room with its pre-computed ones when it starts.
// The graphs are the navigation mesh of the object's scene; `graphData` addresses the
// baked blob, either a navmesh record ({"blob": "<base64>"}, as the navbake tool writes
// it) or a file holding the raw blob bytes.
//
// A blob that cannot be read (missing asset, a record without "blob", bad base64) is
// logged and the scene's graphs stay as they were. A blob that is read but refused by
// the navigation (bad header, checksum or tile) is logged and leaves the scene without
// graphs, as the navigation does for every mesh it is told to take.
class GraphMapData : public engine::Behaviour {
 public:
  engine::AssetRef graphData;

  // Per-device flag of the graph package; the loading never sets it (graphs are per
  // room, so there is no single moment at which they are "initialized").
  static bool initialized();
  static bool initialized(engine::Runtime& runtime);

  void Start() override;

  // Replaces the graphs of this object's scene with `bytes` now; false (and logged)
  // when the navigation refuses the blob.
  bool LoadGraphs(std::span<const std::uint8_t> bytes);

  bool Loaded() const { return _loaded; }
  // Why the last load failed; empty after a success and before any load.
  const std::string& Error() const { return _error; }
  const engine::RoutineHandle& LoadHandle() const { return _loadHandle; }

 private:
  engine::Routine LoadRoutine();
  bool ReadBlob(std::vector<std::uint8_t>& bytes);
  void Fail(const std::string& why);

  bool _loaded = false;
  std::string _error;
  engine::RoutineHandle _loadHandle;
};

}  // namespace tamo
