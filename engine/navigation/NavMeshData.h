#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/content/AssetRef.h"
#include "engine/scene/Component.h"

namespace tamo::engine {

class ComponentTypes;

// A room's baked navigation mesh, loaded into the navigation scene for the room's scene
// when the object wakes. The authored field "blob" is the address of a navmesh record:
// a JSON file whose "blob" member is the base64 text of the baked blob, as the navbake
// tool writes it. The mesh stays with the scene until the scene unloads.
//
// A missing record, bad base64 or a blob that fails its checks logs an error naming the
// object and its scene, and the scene is left without a mesh. Objects made in code leave
// "blob" unset and hand their bytes to LoadBlob.
class NavMeshData : public Behaviour {
 public:
  AssetRef blob;

  void Awake() override;

  // Loads a blob given in code (tools, tests) as the mesh of this object's scene.
  bool LoadBlob(std::span<const std::uint8_t> bytes);
  bool Loaded() const { return _loaded; }
  // Why the last load failed; empty after a success.
  const std::string& Error() const { return _error; }

 private:
  bool Load(std::span<const std::uint8_t> bytes, const std::string& source);
  void Fail(const std::string& why);

  bool _loaded = false;
  std::string _error;
};

// The member of a navmesh record that holds the base64 blob.
inline constexpr const char* kNavMeshRecordBlobKey = "blob";

}  // namespace tamo::engine
