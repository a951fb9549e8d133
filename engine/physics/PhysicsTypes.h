#pragma once

#include <cstdint>

#include "engine/math/Vector2.h"
#include "engine/physics/PhysicsIds.h"

// Definitions for the physics world. All positions are ground-plane 2-D (see Ground.h):
// x is world x, y is world z. Angles are radians, counter-clockwise from +x towards +z
// seen from above, so a world yaw in degrees is -angle * Rad2Deg.
namespace tamo::engine {

constexpr int kLayerCount = 32;
constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

constexpr std::uint32_t LayerBit(int layer) { return 1u << static_cast<std::uint32_t>(layer); }

struct PhysicsSettings {
  int velocityIterations = 8;
  int positionIterations = 3;
  bool allowSleep = true;
};

// Which body type to use so that the contacts the game needs happen: Box2D makes contacts
// only when at least one side is dynamic. Characters (players, enemies) are dynamic bodies
// with fixed rotation and high linear damping, moved by setting their velocity; walls and
// trigger volumes are static. Kinematic bodies touch only dynamic ones.
enum class BodyType : std::uint8_t { Static, Kinematic, Dynamic };

struct BodyDef {
  BodyType type = BodyType::Static;
  Vector2 position;
  float angle = 0;
  Vector2 velocity;
  float linearDamping = 0;
  float angularDamping = 0;
  bool fixedRotation = false;
  bool bullet = false;  // continuous collision against other moving bodies too, not only static ones
  bool awake = true;
  std::uint64_t userId = 0;  // the owner's own number (a packed object id, say); carried in events
};

enum class ShapeType : std::uint8_t { Box, Circle };

struct ColliderDef {
  ShapeType shape = ShapeType::Box;
  Vector2 halfExtents{0.5f, 0.5f};  // box only
  float radius = 0.5f;              // circle only
  Vector2 offset;                   // shape centre in the body's frame
  float angle = 0;                  // box only, relative to the body
  bool isTrigger = false;           // reports overlaps, never pushes
  int layer = 0;                    // 0..31, see PhysicsWorld::SetLayerCollision
  std::uint16_t tag = 0;            // the owner's small tag number, 0 = untagged; carried in events
  float friction = 0.2f;
  float restitution = 0;
  float density = 1;
  std::uint64_t userId = 0;
};

// Which colliders a query sees.
struct QueryFilter {
  std::uint32_t layerMask = kAllLayers;
  bool includeTriggers = true;
};

struct RaycastHit {
  ColliderId collider;
  BodyId body;
  std::uint64_t userId = 0;  // the collider's
  Vector2 point;
  Vector2 normal;
  float fraction = 0;  // 0 at the ray's start, 1 at its end
};

// A collider met by a moving circle (PhysicsWorld::CastCircle).
struct CircleCastHit {
  ColliderId collider;
  bool isTrigger = false;
  float fraction = 0;         // of the move where the circle first touches it, 0..1
  bool startsInside = false;  // the circle overlapped it (by more than 0.005) before moving
  Vector2 point;              // on the collider's outline
  Vector2 normal;             // unit, from the collider towards the circle's centre
};

}  // namespace tamo::engine
