#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/ContactEvent.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/SlotPool.h"

class b2Body;
class b2Fixture;
class b2World;

namespace tamo::engine {

class ColliderGrid;
class LogSink;
class PhysicsCallbacks;

// One device's physics: a zero-gravity Box2D world on the ground plane. Bodies and
// colliders are named by generational ids; a stale or null id reads as missing, and calls
// on it do nothing and return false (or an empty result).
//
// Contacts are collected while the world steps and delivered afterwards: Step appends the
// contacts that began or ended to a list that the caller reads (Contacts) or takes
// (DrainContacts) once the step is over. Destroying a body or collider ends its live
// contacts with End events marked `removed`, appended at once; switching a collider off
// ends them the same way at the next step.
// Nothing in the list points into the world, so events stay safe to read after either
// side is gone. Events accumulate until drained or cleared.
//
// Box2D judges contacts at the start of a step, from where the previous step left the
// shapes, so a Begin or End arrives in the step after the one that brought the shapes
// together or apart. Solid shapes are swept against static ones and never tunnel through
// walls; trigger overlaps are not swept, so a shape crossing a volume thinner than its
// travel in one step can miss it.
//
// Limits worth knowing: Box2D moves a body at most 2 units per step (120 units/s at 60
// steps a second), and makes no contacts unless one side is dynamic (see BodyType).
class PhysicsWorld {
 public:
  PhysicsWorld();
  // The sink, when given, receives one error line per refused request (bad definitions).
  explicit PhysicsWorld(const PhysicsSettings& settings, LogSink* log = nullptr);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  const PhysicsSettings& Settings() const { return _settings; }

  // Bodies. CreateBody returns the null id for a definition with non-finite numbers or
  // negative damping.
  BodyId CreateBody(const BodyDef& def);
  bool DestroyBody(BodyId body);
  bool IsValid(BodyId body) const { return _bodies.Get(body) != nullptr; }
  std::size_t BodyCount() const { return _bodies.Count(); }

  bool SetPosition(BodyId body, Vector2 position);  // a teleport; wakes the body
  bool SetAngle(BodyId body, float angle);
  bool SetVelocity(BodyId body, Vector2 velocity);  // false for static bodies
  bool SetAngularVelocity(BodyId body, float radiansPerSecond);
  // Sets the velocity that carries the body to target in one step of dt; the way to
  // move kinematic bodies, and dynamic ones that should still be stopped by walls.
  bool MoveTo(BodyId body, Vector2 target, float dt);
  bool SetAwake(BodyId body, bool awake);

  std::optional<Vector2> GetPosition(BodyId body) const;
  std::optional<float> GetAngle(BodyId body) const;
  std::optional<Vector2> GetVelocity(BodyId body) const;
  std::optional<BodyType> GetBodyType(BodyId body) const;
  std::uint64_t BodyUserId(BodyId body) const;  // 0 when missing
  std::vector<ColliderId> Colliders(BodyId body) const;

  // Colliders. AddCollider returns the null id for a missing body or a bad definition
  // (layer outside 0..31, radius or half extents under 0.005, non-finite numbers,
  // negative density, friction or restitution).
  ColliderId AddCollider(BodyId body, const ColliderDef& def);
  bool DestroyCollider(ColliderId collider);
  bool IsValid(ColliderId collider) const { return _colliders.Get(collider) != nullptr; }
  std::size_t ColliderCount() const { return _colliders.Count(); }

  struct ColliderInfo {
    BodyId body;
    std::uint64_t userId = 0;
    std::uint16_t tag = 0;
    int layer = 0;
    bool isTrigger = false;
    bool enabled = true;
  };
  std::optional<ColliderInfo> GetCollider(ColliderId collider) const;
  BodyId ColliderBody(ColliderId collider) const;
  std::uint64_t ColliderUserId(ColliderId collider) const;  // 0 when missing

  bool SetColliderLayer(ColliderId collider, int layer);
  bool SetColliderTag(ColliderId collider, std::uint16_t tag);  // the tag later events carry
  // A switched-off collider touches nothing and is invisible to queries; its contacts end.
  bool SetColliderEnabled(ColliderId collider, bool enabled);

  // Filtering. Changes take effect at the next step: contacts that may no longer exist end
  // there, pairs that may now touch begin there.
  bool SetLayerCollision(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const { return _matrix.Collide(layerA, layerB); }
  // Keeps two colliders from touching until un-ignored or either is destroyed.
  bool IgnoreCollision(ColliderId a, ColliderId b, bool ignore = true);
  bool IsCollisionIgnored(ColliderId a, ColliderId b) const;

  // Advances the world by dt seconds (finite, not negative), then steps every contact
  // source. Refused while a step is running, as from inside a contact source.
  bool Step(float dt);

  const std::vector<ContactEvent>& Contacts() const { return _events; }
  std::vector<ContactEvent> DrainContacts();
  void ClearContacts() { _events.clear(); }

  // Sources are not owned and must outlive their registration. Adding one twice fails.
  bool AddContactSource(ContactSource* source);
  bool RemoveContactSource(ContactSource* source);

  // Colliders whose shape reaches within radius of center (touching counts), ordered by
  // id index. A box is tested against its exact outline, rotation included.
  std::vector<ColliderId> OverlapCircle(Vector2 center, float radius, QueryFilter filter = {}) const;
  // The first collider a segment crosses; a collider containing the start is not hit.
  std::optional<RaycastHit> Raycast(Vector2 from, Vector2 to, QueryFilter filter = {}) const;
  // Every collider that a circle of radius at `from`, moved by translation, touches on the
  // way, nearest first (ties by id index), written over `out` (kept by the caller, so hot
  // loops allocate nothing). Exact for circles and boxes, rotation included. A collider the
  // circle only touches at the start counts when the move goes into it; one it overlaps at
  // the start counts at fraction 0 with startsInside set. Refused (out left empty) for
  // non-finite numbers or a negative radius.
  void CastCircle(Vector2 from, Vector2 translation, float radius, QueryFilter filter,
                  std::vector<CircleCastHit>& out) const;
  // Distance from a point to the collider's outline, 0 inside; empty for a missing or
  // switched-off collider.
  std::optional<float> DistanceTo(ColliderId collider, Vector2 point) const;

 private:
  friend class PhysicsCallbacks;
  friend class Projectiles;  // reads collider records and reports ends at once, as colliders do
  friend class ColliderGrid;

  struct BodyRecord {
    b2Body* body = nullptr;
    std::uint64_t userId = 0;
    std::vector<ColliderId> colliders;
  };
  struct ColliderRecord {
    b2Fixture* fixture = nullptr;
    BodyId body;
    std::uint64_t bodyUserId = 0;
    std::uint64_t userId = 0;
    std::uint16_t tag = 0;
    int layer = 0;
    bool isTrigger = false;
    bool enabled = true;
    std::vector<std::uint32_t> ignored;  // indices of colliders ignored together with this one
  };

  static std::uint64_t PairKey(std::uint32_t a, std::uint32_t b);
  b2Body* BodyOf(BodyId body) const;
  bool Unlocked(const char* what) const;
  void Refuse(const char* what, const char* why) const;
  void Refilter(ColliderRecord& record);
  void ReleaseCollider(ColliderId collider, ColliderRecord& record);
  // Whether two colliders, by index, may touch (filter callback and queries).
  bool PairMayCollide(std::uint32_t a, std::uint32_t b) const;
  bool PassesFilter(const ColliderRecord& record, const QueryFilter& filter) const;
  ContactSide SideOf(std::uint32_t colliderIndex) const;
  // CastCircle through a grid rebuilt since the world last changed, not Box2D's tree.
  void CastCircle(const ColliderGrid& grid, Vector2 from, Vector2 translation, float radius,
                  QueryFilter filter, std::vector<CircleCastHit>& out) const;
  bool CastProblem(Vector2 from, Vector2 translation, float radius) const;
  void SweepInto(std::uint32_t colliderIndex, Vector2 from, Vector2 translation, float radius,
                 const QueryFilter& filter, std::vector<CircleCastHit>& out) const;
  void FinishCast(std::vector<CircleCastHit>& out) const;

  PhysicsSettings _settings;
  LogSink* _log = nullptr;
  std::unique_ptr<PhysicsCallbacks> _callbacks;
  std::unique_ptr<b2World> _world;
  SlotPool<BodyRecord, BodyId> _bodies;
  SlotPool<ColliderRecord, ColliderId> _colliders;
  CollisionMatrix _matrix;
  std::unordered_set<std::uint64_t> _ignoredPairs;
  std::vector<ContactEvent> _events;
  std::vector<ContactSource*> _sources;
  bool _stepping = false;
  bool _removing = false;  // ends reported now come from a destroy or a switch-off
};

}  // namespace tamo::engine
