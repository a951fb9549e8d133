#include "engine/ecs/EntityLink.h"

#include "engine/core/Runtime.h"
#include "engine/ecs/World.h"
#include "engine/scene/SceneObject.h"

namespace tamo::engine {

void EntityLink::Awake() {
  _world = &runtime().Ecs();
  if (_entity.IsNull()) _entity = _world->CreateEntity();
  // A given entity that died before the object woke leaves the link empty.
  if (!_world->IsAlive(_entity)) {
    _entity = {};
    return;
  }
  _world->Add<SceneObjectLink>(_entity, Ref<SceneObject>(&Owner()));
}

Entity EntityLink::Renew() {
  if (!_world || _world->IsAlive(_entity)) return _entity;
  _entity = _world->CreateEntity();
  if (!_entity.IsNull()) _world->Add<SceneObjectLink>(_entity, Ref<SceneObject>(&Owner()));
  return _entity;
}

void EntityLink::OnDestroy() {
  if (_world && _world->IsAlive(_entity)) {
    // Only the entity this object still stands for: another link may have taken it over.
    const SceneObjectLink* link = _world->Get<SceneObjectLink>(_entity);
    if (link && link->object.Id() == Owner().Id()) _world->DestroyEntity(_entity);
  }
  _entity = {};
}

SceneObject* EntityLink::ObjectOf(const World& world, Entity entity) {
  const SceneObjectLink* link = world.Get<SceneObjectLink>(entity);
  return link ? link->object.Get() : nullptr;
}

Entity EntityLink::EntityOf(const SceneObject& object) {
  const EntityLink* link = object.GetComponent<EntityLink>();
  return link ? link->GetEntity() : Entity{};
}

}  // namespace tamo::engine
