#pragma once

#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace tamo::engine::test {

constexpr float kStep = 1.0f / 60.0f;

// Tags the game's owners would assign; the physics module only carries them.
enum : std::uint16_t { kUntagged = 0, kPlayer = 1, kEnemy = 2, kWall = 3, kMatchEndTrigger = 4 };

// A character as the game makes one: dynamic, fixed rotation, damped, moved by velocity.
inline BodyId AddCharacter(PhysicsWorld& world, Vector2 position, float radius, std::uint16_t tag,
                           std::uint64_t userId, ColliderId* collider = nullptr, int layer = 0) {
  BodyDef def;
  def.type = BodyType::Dynamic;
  def.position = position;
  def.fixedRotation = true;
  def.linearDamping = 10;
  def.userId = userId;
  const BodyId body = world.CreateBody(def);
  ColliderDef shape;
  shape.shape = ShapeType::Circle;
  shape.radius = radius;
  shape.tag = tag;
  shape.layer = layer;
  shape.userId = userId;
  const ColliderId id = world.AddCollider(body, shape);
  if (collider) *collider = id;
  return body;
}

// A wall or trigger volume: a static box.
inline ColliderId AddStaticBox(PhysicsWorld& world, Vector2 position, Vector2 halfExtents, std::uint16_t tag,
                               std::uint64_t userId, bool isTrigger = false, float angle = 0, int layer = 0) {
  BodyDef def;
  def.position = position;
  def.angle = angle;
  def.userId = userId;
  const BodyId body = world.CreateBody(def);
  ColliderDef shape;
  shape.halfExtents = halfExtents;
  shape.isTrigger = isTrigger;
  shape.tag = tag;
  shape.layer = layer;
  shape.userId = userId;
  return world.AddCollider(body, shape);
}

struct SteppedEvent {
  int step = 0;
  ContactEvent event;
};

// Steps the world n times; before each step `drive` may set velocities. Returns every
// event drained after each step, tagged with the step it came from.
template <typename Drive>
std::vector<SteppedEvent> StepWorld(PhysicsWorld& world, int steps, Drive drive) {
  std::vector<SteppedEvent> out;
  for (int i = 0; i < steps; ++i) {
    drive(i);
    world.Step(kStep);
    for (const ContactEvent& e : world.DrainContacts()) out.push_back({i, e});
  }
  return out;
}

inline std::vector<SteppedEvent> Between(const std::vector<SteppedEvent>& events, ColliderId a,
                                         ColliderId b) {
  std::vector<SteppedEvent> out;
  for (const SteppedEvent& e : events) {
    if (e.event.Involves(a) && e.event.Involves(b)) out.push_back(e);
  }
  return out;
}

}  // namespace tamo::engine::test
