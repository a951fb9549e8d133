/*
 * Takes a room change through its steps without drawing: Start subscribes to the fade-out event
 * and runs the end-of-fade-in step at once, and the event later runs the closing step, which
 * destroys the owner object. Both steps reset the player's ready state, or skip it when there is
 * no player instance.
 */
#include "game/gui/RoomUITransition.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/core/GameEvent.h"
#include "game/player/PlayerController.h"

namespace tamo {
namespace {
constexpr std::string_view FadeOutEvent = "fadeout_room_transition_screen";
}  // namespace

RoomUITransition* RoomUITransition::CreateHeadless(engine::Runtime& runtime) {
  engine::SceneObject* object = runtime.CreateObject("RoomTransitionScreen");
  // The screen stays over the view while rooms load and unload under it.
  runtime.DontDestroyOnLoad(object);
  return object->AddComponent<RoomUITransition>();
}

void RoomUITransition::Start() {
  GameEvent::RegisterToEvent(runtime(), FadeOutEvent, EventCallback(this, &RoomUITransition::OnFadeOut));
  CanLoadScene();
}

void RoomUITransition::OnDestroy() {
  GameEvent::UnRegisterEvent(runtime(), FadeOutEvent, EventCallback(this, &RoomUITransition::OnFadeOut));
}

void RoomUITransition::OnFadeOut(const std::any&) { CloseTransitionScreen(); }

void RoomUITransition::CanLoadScene() {
  if (PlayerController* player = PlayerController::Instance(runtime())) {
    player->CmdResetReadyState();
    player->CmdSetState(PlayerController::State::IDLE);
  }
}

void RoomUITransition::CloseTransitionScreen() {
  if (PlayerController* player = PlayerController::Instance(runtime())) player->CmdResetReadyState();
  // Comes last because this component goes with its owner; OnDestroy then drops the event
  // registration.
  runtime().Destroy(&Owner());
}

}  // namespace tamo
