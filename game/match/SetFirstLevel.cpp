/*
 * On enable, starts a routine that waits for the drawn room list, then hands the current room's
 * scene name to the load request and activates the request's object.
 */
#include "game/match/SetFirstLevel.h"

#include "engine/content/ComponentTypes.h"
#include "engine/core/Runtime.h"
#include "engine/routines/Scheduler.h"
#include "engine/scene/SceneObject.h"
#include "game/core/LoadScene.h"
#include "game/match/RoomManager.h"

namespace tamo {

void SetFirstLevel::OnEnable() {
  if (!loadScene) return;
  engine::RoutineOptions options;
  options.boundTo = this;
  runtime().Routines().Start(LoadCurrentRoom(), std::move(options));
}

engine::Routine SetFirstLevel::LoadCurrentRoom() {
  co_await engine::Until([this] {
    // Looked up afresh on each check, since the manager may not exist yet when the wait begins.
    RoomManager* rooms = RoomManager::Instance(runtime());
    return rooms && rooms->Initialized();
  });
  LoadScene* request = loadScene.Get();
  if (!request) co_return;  // the request went while the list was drawn
  // Filled in before SetActive, so the request has its scene by the time its object wakes.
  request->loadScene = RoomManager::Instance(runtime())->currentRoom();
  request->Owner().SetActive(true);
}

void RegisterSetFirstLevelComponents(engine::ComponentTypes& types) {
  types.Register<SetFirstLevel>("SetFirstLevel").Field("loadScene", &SetFirstLevel::loadScene);
}

}  // namespace tamo
