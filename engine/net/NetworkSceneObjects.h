#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"

namespace tamo::engine {

class NetworkIdentity;
class Runtime;

// Scene ids of networked objects placed in a scene. The id comes from the scene's name and
// the object's path in it (names, and sibling indices below the root), so every device that
// loads the scene gives the object the same id. Two objects with the same path are told
// apart by their order in the scene's content, which is the same everywhere too.
class NetworkSceneObjects {
 public:
  // Gives ids to the identities of the scene that have none and are not template
  // instances; returns them in content order.
  static std::vector<NetworkIdentity*> Assign(Runtime& runtime, SceneId scene);
  static std::uint64_t Compute(const std::string& sceneName, const std::string& path);
  static std::string PathOf(const SceneObject& object);
};

}  // namespace tamo::engine
