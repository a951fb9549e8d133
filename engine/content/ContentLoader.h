#pragma once

#include <string>

#include "engine/scene/SceneManager.h"

namespace tamo::engine {

class Runtime;

// Builds scenes and templates of one runtime from the JSON content under its content root.
class ContentLoader : public SceneSource {
 public:
  explicit ContentLoader(Runtime& runtime) : _runtime(runtime) {}

  bool SceneExists(const std::string& name) const override;
  bool BuildScene(const std::string& name, SceneId scene, std::string& error) override;

 private:
  Runtime& _runtime;
};

}  // namespace tamo::engine
