/*
 * Numbers the networked objects placed in a scene and hands back the newly numbered ones. Assign
 * walks the scene's identities, builds each one's path with PathOf, marks repeated paths and
 * stores the hash from Compute in the identity. A flag on the identity makes each one pass through
 * numbering once, so calling Assign again returns only newcomers.
 */
#include "engine/net/NetworkSceneObjects.h"

#include <map>

#include "engine/core/Runtime.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/scene/SceneManager.h"

namespace tamo::engine {

std::uint64_t NetworkSceneObjects::Compute(const std::string& sceneName, const std::string& path) {
  // FNV-1a: stable across builds and platforms, unlike std::hash.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  auto mix = [&](const std::string& text) {
    for (unsigned char c : text) {
      hash ^= c;
      hash *= 0x100000001b3ull;
    }
  };
  mix(sceneName);
  // The separator keeps scene "ab" with path "c" apart from scene "a" with path "bc".
  mix("/");
  mix(path);
  return hash == 0 ? 1 : hash;
}

std::string NetworkSceneObjects::PathOf(const SceneObject& object) {
  std::string path;
  for (const SceneObject* at = &object; at; at = at->Parent()) {
    // Walks from the object up to its root, so a child "Door" at sibling index 2 under "Level"
    // gives "Level/Door[2]".
    std::string part = at->Name();
    if (at->Parent()) part.append("[").append(std::to_string(at->GetTransform().SiblingIndex())).append("]");
    path = path.empty() ? part : part + "/" + path;
  }
  return path;
}

std::vector<NetworkIdentity*> NetworkSceneObjects::Assign(Runtime& runtime, SceneId scene) {
  std::vector<NetworkIdentity*> assigned;
  const Scene* info = runtime.Scenes().GetScene(scene);
  if (!info) return assigned;
  std::map<std::string, int> seen;
  for (NetworkIdentity* identity : runtime.FindObjectsOfType<NetworkIdentity>(true)) {
    if (identity->Owner().Scene() != scene) continue;
    std::string path = PathOf(identity->Owner());
    // Counted before the skips below, so a second object with this path is "#2" even when the
    // first already has its id.
    int occurrence = ++seen[path];
    if (identity->_sceneIdAssigned) continue;
    identity->_sceneIdAssigned = true;
    // Template instances and spawned objects are not placed objects.
    if (identity->NetId() != 0 || !identity->AssetId().empty()) continue;
    if (occurrence > 1) path.append("#").append(std::to_string(occurrence));
    identity->_sceneId = Compute(info->name, path);
    assigned.push_back(identity);
  }
  return assigned;
}

}  // namespace tamo::engine
