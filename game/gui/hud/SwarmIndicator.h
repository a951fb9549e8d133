#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class Image;
class Text;
}  // namespace tamo::engine

namespace tamo::UGUI {

// The swarm counter inside the HUD's swarm container: "SWARM n/m" for the fighting room
// the group is in, and one lit image per fighting room reached, from the first.
class SwarmIndicator : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Image>> _roomFillImages;  // one per room, in room order
  engine::Ref<engine::Text> _swarmCountText;

  // Writes the counter from the room manager (nothing happens without a match).
  void Refresh();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace tamo::UGUI
