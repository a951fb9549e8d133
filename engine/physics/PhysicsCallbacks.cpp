/*
 * Answers Box2D's question whether two fixtures may touch, and turns its begin and end notices
 * into events appended to the world's list. Both jobs start from the collider slot index stored in
 * each fixture's user data, which leads to the world's records.
 */
#include "engine/physics/PhysicsCallbacks.h"

#include "engine/physics/PhysicsWorld.h"

namespace tamo::engine {

std::uint32_t PhysicsCallbacks::IndexOf(b2Fixture* fixture) {
  return static_cast<std::uint32_t>(fixture->GetUserData().pointer);
}

bool PhysicsCallbacks::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
  return _world.PairMayCollide(IndexOf(fixtureA), IndexOf(fixtureB));
}

void PhysicsCallbacks::BeginContact(b2Contact* contact) { Record(contact, true); }

void PhysicsCallbacks::EndContact(b2Contact* contact) { Record(contact, false); }

void PhysicsCallbacks::Record(b2Contact* contact, bool begin) {
  b2Fixture* fixtureA = contact->GetFixtureA();
  b2Fixture* fixtureB = contact->GetFixtureB();
  ContactEvent event;
  event.phase = begin ? ContactPhase::Begin : ContactPhase::End;
  event.kind = fixtureA->IsSensor() || fixtureB->IsSensor() ? ContactKind::Trigger : ContactKind::Collision;
  event.a = _world.SideOf(IndexOf(fixtureA));
  event.b = _world.SideOf(IndexOf(fixtureB));
  if (begin && event.kind == ContactKind::Collision) {
    // The event's point is the mean of the manifold points: (0, 0) and (2, 0) give (1, 0). With no
    // points, hasPoint stays false and the division is never reached.
    const int count = contact->GetManifold()->pointCount;
    if (count > 0) {
      b2WorldManifold manifold;
      contact->GetWorldManifold(&manifold);
      b2Vec2 sum(0, 0);
      for (int i = 0; i < count; ++i) sum += manifold.points[i];
      event.hasPoint = true;
      event.point = {sum.x / static_cast<float>(count), sum.y / static_cast<float>(count)};
      event.normal = {manifold.normal.x, manifold.normal.y};
    }
  }
  if (!begin) {
    const auto* recordA = _world._colliders.AtIndex(IndexOf(fixtureA));
    const auto* recordB = _world._colliders.AtIndex(IndexOf(fixtureB));
    // Either a destroy is under way or a side is switched off. An end caused by a layer change or
    // an ignored pair leaves this false.
    event.removed = _world._removing || (recordA && !recordA->enabled) || (recordB && !recordB->enabled);
  }
  _world._events.push_back(event);
}

}  // namespace tamo::engine
