#pragma once

#include "engine/core/Object.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class Text;
}

namespace tamo::UGUI {

// The room's number written on its floor ("Room 3" in the third fighting room); hidden in
// the start room. Placed in a room scene; its label follows that spot on the screen.
class RoomNumberLabel : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> _textMeshPro;

  void Start() override;

 private:
  // Waits for the room manager (a joining client gets it after the room), then writes.
  engine::Routine ShowWhenKnown();
};

}  // namespace tamo::UGUI
