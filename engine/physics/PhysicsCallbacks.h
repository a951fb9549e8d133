#pragma once

#include <box2d/box2d.h>

#include <cstdint>

namespace tamo::engine {

class PhysicsWorld;

// Box2D's hooks into one PhysicsWorld: the pair filter (layers, ignored pairs, switched-off
// colliders) and the contact listener. Both only read the world's records and append
// events; nothing here changes the Box2D world, which is locked while they run.
class PhysicsCallbacks final : public b2ContactFilter, public b2ContactListener {
 public:
  explicit PhysicsCallbacks(PhysicsWorld& world) : _world(world) {}

  bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;

  // The collider slot index a fixture was created with.
  static std::uint32_t IndexOf(b2Fixture* fixture);

 private:
  void Record(b2Contact* contact, bool begin);

  PhysicsWorld& _world;
};

}  // namespace tamo::engine
