#pragma once

#include <any>
#include <string>

#include "engine/scene/Component.h"

namespace tamo::engine {
class ComponentTypes;
}  // namespace tamo::engine

namespace tamo::Networking {

// A spawn and teleport point of a room. It is in the network manager's start positions
// while its room is the current one: from its scene's load as the current room, or from
// "Register Start Positions" for its scene, until "UnRegister Start Positions" for its
// scene or its destruction.
class TamoNetworkStartPosition : public engine::Behaviour {
 public:
  // The argument must be a non-empty text naming this start position's scene.
  void Register(const std::any& obj);
  void UnRegister(const std::any& obj);

  const std::string& sceneName() const { return _sceneName; }
  bool registered() const { return _registered; }

  void Awake() override;
  void OnDestroy() override;

 private:
  bool NamesMyScene(const std::any& obj) const;

  std::string _sceneName;
  bool _registered = false;
};

// Names "TamoNetworkStartPosition" for content.
void RegisterTamoNetworkStartPositionComponents(engine::ComponentTypes& types);

}  // namespace tamo::Networking
