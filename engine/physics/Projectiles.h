#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/physics/ColliderGrid.h"
#include "engine/physics/ContactEvent.h"
#include "engine/physics/PhysicsIds.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/SlotPool.h"

namespace tamo::engine {

class PhysicsWorld;

// What a projectile does at a solid collider it runs into.
enum class ProjectileMode : std::uint8_t {
  StopAtSolid,  // stops touching it (velocity zero): the owner decides what follows
  PassThrough,  // flies on, reporting every collider along the way
};

struct ProjectileDef {
  Vector2 position;
  Vector2 velocity;  // units per second
  float angle = 0;   // carried for the owner (the way it faces); the path never turns it
  float radius = 0.1f;
  int layer = 0;  // 0..31: it hits the colliders whose layers the world's matrix lets it touch
  std::uint16_t tag = 0;
  ProjectileMode mode = ProjectileMode::StopAtSolid;
  std::uint64_t userId = 0;    // the owner's own number (a packed entity, say); carried in events
  std::uint64_t objectId = 0;  // packed id of the projectile's scene object, 0 for pure data
};

// The projectile path: thousands of small circles moved in straight lines, each step swept
// against the world's colliders, without bodies of their own (re-inserting thousands of
// fast bodies into Box2D's tree every step is what makes Box2D bullets slow). Once a step
// the colliders are binned in a grid (ColliderGrid), and each projectile asks it for the
// few its swept box reaches. Kept in dense arrays and named by generational ids (a stale id
// reads as missing and calls on it do nothing and return false or empty).
//
// It is a contact source of its world, stepped after each world step with the colliders
// where that step left them, and what a caller may rely on:
// - a projectile never passes through a collider it crosses within one step (the sweep is
//   exact for circles and boxes); it reports a Begin the first time it touches a collider,
//   including one it is launched inside, and an End once it no longer does;
// - in one step the Begins come in the order the projectile met the colliders (a trigger
//   crossed before the wall that stops it comes first), then the step's Ends; in
//   StopAtSolid mode nothing beyond the stopping collider is reported, and a solid collider
//   it still touches keeps stopping it;
// - projectiles never touch each other, and touch colliders only as the layer matrix and
//   IgnoreCollider allow; switched-off colliders are not there;
// - events are ordinary ContactEvents in the world's list: side a is the projectile (no
//   collider; see ContactSide), side b the collider; the normal points from a to b;
// - destroying a projectile ends its contacts at once (End, `removed`), as destroying a
//   collider does; a collider destroyed or switched off ends its contacts with projectiles
//   at the next step (End, `removed`), and is never hit again.
class Projectiles final : public ContactSource {
 public:
  // Registers with the world, which must outlive this.
  explicit Projectiles(PhysicsWorld& world);
  ~Projectiles() override;
  Projectiles(const Projectiles&) = delete;
  Projectiles& operator=(const Projectiles&) = delete;

  // The null id (and one error line in the world's log) for a layer outside 0..31, a
  // radius under 0.005 or non-finite numbers.
  ProjectileId Launch(const ProjectileDef& def);
  bool Destroy(ProjectileId projectile);
  bool IsValid(ProjectileId projectile) const { return Dense(projectile) != kMissing; }
  std::size_t Count() const { return _ids.size(); }

  std::optional<Vector2> GetPosition(ProjectileId projectile) const;
  std::optional<Vector2> GetVelocity(ProjectileId projectile) const;
  std::optional<float> GetAngle(ProjectileId projectile) const;
  std::optional<ProjectileDef> Get(ProjectileId projectile) const;  // as it stands now
  // A teleport: contacts are judged from the new place at the next step.
  bool SetPosition(ProjectileId projectile, Vector2 position);
  bool SetVelocity(ProjectileId projectile, Vector2 velocity);
  bool SetAngle(ProjectileId projectile, float angle);
  bool SetMode(ProjectileId projectile, ProjectileMode mode);

  // Keeps the projectile from touching the collider from the next step on (a live contact
  // then ends), until un-ignored or the projectile is destroyed.
  bool IgnoreCollider(ProjectileId projectile, ColliderId collider, bool ignore = true);
  bool IsIgnored(ProjectileId projectile, ColliderId collider) const;

  // Every projectile's ids, in the order they are stepped.
  const std::vector<ProjectileId>& Ids() const { return _ids; }

  void StepContacts(PhysicsWorld& world, float dt, std::vector<ContactEvent>& out) override;

 private:
  static constexpr std::uint32_t kMissing = 0xFFFFFFFFu;

  struct Touch {
    ContactSide collider;  // copied when the contact began, for the end
    bool isTrigger = false;
  };
  // What a step rarely needs, kept apart from the arrays it sweeps.
  struct Record {
    std::uint64_t userId = 0;
    std::uint64_t objectId = 0;
    std::uint16_t tag = 0;
    float angle = 0;
    std::vector<Touch> touching;
    std::vector<ColliderId> ignored;
  };
  std::uint32_t Dense(ProjectileId projectile) const;
  ContactSide SideOf(std::uint32_t dense) const;
  ContactEvent EndOf(std::uint32_t dense, const Touch& touch, bool removed) const;
  void Move(std::uint32_t dense, float dt, std::vector<ContactEvent>& out);
  void EndTouches(std::uint32_t dense, std::vector<ContactEvent>& out);

  PhysicsWorld& _world;
  // Dense arrays, one entry per live projectile; a destroyed one's place is taken by the last.
  std::vector<Vector2> _position;
  std::vector<Vector2> _velocity;
  std::vector<float> _radius;
  std::vector<std::uint8_t> _layer;
  std::vector<ProjectileMode> _mode;
  std::vector<ProjectileId> _ids;
  std::vector<Record> _records;
  SlotPool<std::uint32_t, ProjectileId> _slots;  // each live id's place in the dense arrays
  std::vector<CircleCastHit> _hits;              // scratch of one sweep
  ColliderGrid _grid;                            // the colliders as this step left them
};

}  // namespace tamo::engine
