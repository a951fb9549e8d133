#pragma once

#include "engine/core/Object.h"
#include "engine/ecs/Entity.h"
#include "engine/scene/Component.h"

namespace tamo::engine {

class SceneObject;
class World;

// ECS component pointing back at the scene object an entity stands for.
struct SceneObjectLink {
  Ref<SceneObject> object;
};

// Ties a scene object to an entity of its runtime's world. The link is made in Awake:
// the entity gets a SceneObjectLink to the object. Destroying the object destroys the
// entity. Destroying the entity first leaves the object in place, with a link whose
// entity reads as not alive.
class EntityLink final : public Behaviour {
 public:
  // Makes a new entity when the object wakes.
  EntityLink() = default;
  // Stands for an entity that already exists in the runtime's world. Until Awake the
  // link only names it; from Awake on it owns it.
  explicit EntityLink(Entity entity) : _entity(entity) {}

  Entity GetEntity() const { return _entity; }
  // The entity while it lives; once it is gone (an object used again, as pooled objects
  // are), a new one that the link stands for from now on. Null before Awake.
  Entity Renew();
  World* GetWorld() const { return _world; }

  void Awake() override;
  void OnDestroy() override;

  // The scene object standing for an entity, or null.
  static SceneObject* ObjectOf(const World& world, Entity entity);
  // The entity a scene object stands for, or null.
  static Entity EntityOf(const SceneObject& object);

 private:
  World* _world = nullptr;
  Entity _entity;
};

}  // namespace tamo::engine
