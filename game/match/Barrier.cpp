/*
 * Opens the top exit of the room the players are leaving. Awake adds each barrier to a list kept
 * per runtime, which GetInstance searches by scene name. While enabled, a barrier listens for
 * "OpenTopBarrier" and acts only when RoomManager's previous room is its own scene, so
 * previousRoom must be set before the event is triggered.
 */
#include "game/match/Barrier.h"

#include "engine/content/ComponentTypes.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/SoundPort.h"
#include "game/core/Debug.h"
#include "game/core/GameEvent.h"
#include "game/core/SceneInstances.h"
#include "game/match/RoomManager.h"

namespace tamo {

using engine::Runtime;

namespace {

constexpr std::string_view OpenTopBarrierEvent = "OpenTopBarrier";
constexpr std::string_view ShakeEvent = "RoomTransitionShake";

}  // namespace

std::vector<engine::Ref<Barrier>>& Barrier::instances() { return instances(Runtime::current()); }

std::vector<engine::Ref<Barrier>>& Barrier::instances(Runtime& runtime) {
  return CreatedInstances<Barrier>(runtime);
}

Barrier* Barrier::GetInstance(const std::string& sceneName) {
  return FirstLiveInScene(instances(), &Barrier::mySceneName, sceneName);
}

void Barrier::Awake() { instances(runtime()).emplace_back(this); }

void Barrier::OnEnable() {
  // The name is read before registering, because the handler compares it with the room being left.
  // Without a scene it is empty.
  const engine::Scene* scene = runtime().Scenes().GetScene(Owner().Scene());
  mySceneName = scene ? scene->name : std::string();
  GameEvent::RegisterToEvent(runtime(), OpenTopBarrierEvent,
                             EventCallback(this, &Barrier::RoomTransitionStart));
}

// Names the same event and method as OnEnable, so the registration made there is the one removed.
void Barrier::OnDisable() {
  GameEvent::UnRegisterEvent(runtime(), OpenTopBarrierEvent,
                             EventCallback(this, &Barrier::RoomTransitionStart));
}

void Barrier::RoomTransitionStart(const std::any& /*obj*/) {
  RoomManager* rooms = RoomManager::Instance(runtime());
  if (rooms && rooms->previousRoom.Get() == mySceneName) ShowTopBarrier(false);
}

// Passing false opens the exit, with the shake and the explosion; true puts the barrier back
// silently. With no exit object set, the error is logged and neither effect plays.
void Barrier::ShowTopBarrier(bool show) {
  engine::SceneObject* exit = topBarrier.Get();
  if (!exit) {
    Debug::LogError(runtime(), "Top barrier not set in " + mySceneName, this);
    return;
  }
  exit->SetActive(show);
  if (show) return;
  GameEvent::TriggerEvent(runtime(), ShakeEvent);
  SoundPort::Of(runtime()).PlaySfxSoundAtListener(Audio::SoundsetCategory::EXPLOSIONS, "explosion_barrier",
                                                  -1);
}

void RegisterBarrierComponents(engine::ComponentTypes& types) {
  // Only topBarrier comes from content; mySceneName is worked out on each enable.
  types.Register<Barrier>("Barrier").Field("topBarrier", &Barrier::topBarrier);
}

}  // namespace tamo
