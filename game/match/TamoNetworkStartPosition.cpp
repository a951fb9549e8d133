#include "game/match/TamoNetworkStartPosition.h"

#include "engine/content/ComponentTypes.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "game/core/GameEvent.h"
#include "game/match/RoomManager.h"
#include "game/match/TamoNetworkManager.h"

namespace tamo::Networking {

namespace {
constexpr std::string_view RegisterEvent = "Register Start Positions";
constexpr std::string_view UnRegisterEvent = "UnRegister Start Positions";
}  // namespace

void TamoNetworkStartPosition::Awake() {
  engine::Runtime::Scope scope(runtime());  // the bus is the device's own
  const engine::Scene* scene = runtime().Scenes().GetScene(Owner().Scene());
  _sceneName = scene ? scene->name : std::string();
  // A client loads a room before the room list reaches it; its start points wait for the
  // event like any other (only the server places players).
  if (RoomManager* rooms = RoomManager::Instance(runtime()); rooms && rooms->MaxRooms() > 0) {
    if (!_sceneName.empty() && rooms->currentRoom() == _sceneName) Register(std::any(_sceneName));
  }
  GameEvent::RegisterToEvent(RegisterEvent, EventCallback(this, &TamoNetworkStartPosition::Register));
  GameEvent::RegisterToEvent(UnRegisterEvent, EventCallback(this, &TamoNetworkStartPosition::UnRegister));
}

void TamoNetworkStartPosition::OnDestroy() {
  engine::Runtime::Scope scope(runtime());
  UnRegister(std::any(_sceneName));
  GameEvent::UnRegisterEvent(RegisterEvent, EventCallback(this, &TamoNetworkStartPosition::Register));
  GameEvent::UnRegisterEvent(UnRegisterEvent, EventCallback(this, &TamoNetworkStartPosition::UnRegister));
}

bool TamoNetworkStartPosition::NamesMyScene(const std::any& obj) const {
  // Text in any of the forms a caller may raise it with.
  std::string_view name;
  if (const auto* text = std::any_cast<std::string>(&obj))
    name = *text;
  else if (const auto* view = std::any_cast<std::string_view>(&obj))
    name = *view;
  else if (const auto* chars = std::any_cast<const char*>(&obj); chars && *chars)
    name = *chars;
  return !name.empty() && name == _sceneName;
}

void TamoNetworkStartPosition::Register(const std::any& obj) {
  if (_registered || !NamesMyScene(obj)) return;
  TamoNetworkManager* manager = TamoNetworkManager::Instance(runtime());
  if (!manager) return;  // nowhere to register; a later event may find one
  manager->RegisterStartPosition(&GetTransform());
  _registered = true;
}

void TamoNetworkStartPosition::UnRegister(const std::any& obj) {
  if (!_registered || !NamesMyScene(obj)) return;
  if (TamoNetworkManager* manager = TamoNetworkManager::Instance(runtime()))
    manager->UnRegisterStartPosition(&GetTransform());
  _registered = false;
}

void RegisterTamoNetworkStartPositionComponents(engine::ComponentTypes& types) {
  types.Register<TamoNetworkStartPosition>("TamoNetworkStartPosition");
}

}  // namespace tamo::Networking
