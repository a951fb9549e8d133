#pragma once

#include <any>

#include "engine/scene/Component.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// The room-transition screen: it covers the view while the players move to the next room.
// At the end of its fade-in the device reports ready and its player stands again; when the
// match says the next room is ready ("fadeout_room_transition_screen") it fades out,
// reports ready once more and goes away. Without a renderer both fades end at once.
class RoomUITransition : public engine::Behaviour {
 public:
  // A screen of the device that has no GUI to draw one: the steps without the pictures.
  static RoomUITransition* CreateHeadless(engine::Runtime& runtime);

  // The end of the fade-in.
  void CanLoadScene();
  // The end of the fade-out.
  void CloseTransitionScreen();

  void Start() override;
  void OnDestroy() override;

 private:
  void OnFadeOut(const std::any&);
};

}  // namespace tamo
