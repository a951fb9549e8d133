#include "engine/content/ContentLoader.h"

namespace tamo::engine {

bool ContentLoader::SceneExists(const std::string&) const { return false; }
bool ContentLoader::BuildScene(const std::string& name, SceneId, std::string& error) {
  error = "no content for scene '" + name + "'";
  return false;
}

}  // namespace tamo::engine
