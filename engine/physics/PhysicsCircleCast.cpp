// PhysicsWorld: swept-circle queries, the broad phase of the projectile path.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "engine/physics/ColliderGrid.h"
#include "engine/physics/PhysicsCallbacks.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SweptCircle.h"

namespace tamo::engine {

namespace {

// A fixture's outline in world space: a circle, or a convex polygon (a box's four corners).
struct WorldShape {
  bool isCircle = false;
  Vector2 center;
  float radius = 0;
  // Arrays of Box2D's largest polygon size, so copying an outline allocates nothing. Only the
  // first count entries are filled.
  std::array<Vector2, b2_maxPolygonVertices> vertices;
  std::array<Vector2, b2_maxPolygonVertices> normals;
  std::size_t count = 0;

  // A view into this object's own array, so it must not outlive the WorldShape.
  std::span<const Vector2> Vertices() const { return {vertices.data(), count}; }
  std::span<const Vector2> Normals() const { return {normals.data(), count}; }
};

Vector2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

WorldShape ShapeOf(const b2Fixture& fixture) {
  const b2Transform& transform = fixture.GetBody()->GetTransform();
  WorldShape out;
  if (fixture.GetType() == b2Shape::e_circle) {
    const auto& circle = static_cast<const b2CircleShape&>(*fixture.GetShape());
    out.isCircle = true;
    out.center = FromB2(b2Mul(transform, circle.m_p));
    out.radius = circle.m_radius;
    return out;
  }
  // Colliders are boxes or circles; the polygon's skin radius is left out, as in queries.
  const auto& polygon = static_cast<const b2PolygonShape&>(*fixture.GetShape());
  out.count = static_cast<std::size_t>(polygon.m_count);
  for (std::size_t i = 0; i < out.count; ++i) {
    out.vertices[i] = FromB2(b2Mul(transform, polygon.m_vertices[i]));
    // Normals are directions: they turn with the body but are not shifted by its position.
    out.normals[i] = FromB2(b2Mul(transform.q, polygon.m_normals[i]));
  }
  return out;
}

// The moving circle against one fixture; the hit names the collider by index only.
std::optional<CircleCastHit> SweepFixture(const b2Fixture& fixture, std::uint32_t index, Vector2 from,
                                          Vector2 translation, float radius) {
  const WorldShape shape = ShapeOf(fixture);
  const std::optional<swept_circle::Hit> hit =
      shape.isCircle
          ? swept_circle::SweepAgainstCircle(from, translation, radius, shape.center, shape.radius)
          : swept_circle::SweepAgainstPolygon(from, translation, radius, shape.Vertices(), shape.Normals());
  if (!hit) return std::nullopt;
  CircleCastHit found;
  found.collider.index = index;
  found.isTrigger = fixture.IsSensor();
  found.fraction = hit->fraction;
  found.startsInside = hit->startsInside;
  found.point = hit->point;
  found.normal = hit->normal;
  return found;
}

// Lets a callable receive the slot index of each fixture that Box2D's tree query reports.
template <typename Visit>
class FixtureVisitor final : public b2QueryCallback {
 public:
  explicit FixtureVisitor(Visit visit) : _visit(visit) {}
  bool ReportFixture(b2Fixture* fixture) override {
    _visit(PhysicsCallbacks::IndexOf(fixture));
    // True keeps the query going; false would end it after the first fixture.
    return true;
  }

 private:
  Visit _visit;
};

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// True means the cast must not run. Both casts clear their output before asking, so a refused cast
// yields an empty list. A radius of 0 is accepted and sweeps a point.
bool PhysicsWorld::CastProblem(Vector2 from, Vector2 translation, float radius) const {
  if (Finite(from) && Finite(translation) && std::isfinite(radius) && radius >= 0) return false;
  Refuse("CastCircle", "non-finite numbers or a negative radius");
  return true;
}

// The exact test of one candidate, shared by both broad phases so that they filter and sweep
// alike. The record is looked up by slot at this moment, so an index from a grid whose collider is
// gone by now finds no record and is skipped.
void PhysicsWorld::SweepInto(std::uint32_t index, Vector2 from, Vector2 translation, float radius,
                             const QueryFilter& filter, std::vector<CircleCastHit>& out) const {
  const ColliderRecord* record = _colliders.AtIndex(index);
  if (!record || !PassesFilter(*record, filter)) return;
  if (std::optional<CircleCastHit> hit = SweepFixture(*record->fixture, index, from, translation, radius))
    out.push_back(*hit);
}

void PhysicsWorld::FinishCast(std::vector<CircleCastHit>& out) const {
  // The sweeps filled in slot indices only; the full ids replace them here, before any caller sees
  // the hits.
  for (CircleCastHit& hit : out) hit.collider = _colliders.IdAt(hit.collider.index);
  // Nearest first. Equal fractions fall back to the slot index, so the result does not depend on
  // the order in which the broad phase visited: slots 7 and 3 at 0.2 and slot 9 at 0.1 come out as
  // 9, 3, 7.
  std::sort(out.begin(), out.end(), [](const CircleCastHit& a, const CircleCastHit& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider.index < b.collider.index;
  });
}

void PhysicsWorld::CastCircle(Vector2 from, Vector2 translation, float radius, QueryFilter filter,
                              std::vector<CircleCastHit>& out) const {
  out.clear();
  if (CastProblem(from, translation, radius)) return;
  const Vector2 to = from + translation;
  b2AABB box;
  // The box holds the circle's whole path, whichever way it moves: from (0, 0) by (4, -2) with
  // radius 1 it spans (-1, -3) to (5, 1). It only picks candidates; SweepInto decides what is hit.
  box.lowerBound.Set(std::min(from.x, to.x) - radius, std::min(from.y, to.y) - radius);
  box.upperBound.Set(std::max(from.x, to.x) + radius, std::max(from.y, to.y) + radius);
  FixtureVisitor visitor(
      [&](std::uint32_t index) { SweepInto(index, from, translation, radius, filter, out); });
  _world->QueryAABB(&visitor, box);
  FinishCast(out);
}

// The same cast with candidates from the grid instead of Box2D's tree. The grid must have been
// rebuilt from this world, since its entries are this world's slot indices. A collider moved since
// the rebuild is looked for at its old place but swept where it stands now, so it can be missed.
void PhysicsWorld::CastCircle(const ColliderGrid& grid, Vector2 from, Vector2 translation, float radius,
                              QueryFilter filter, std::vector<CircleCastHit>& out) const {
  out.clear();
  if (CastProblem(from, translation, radius)) return;
  const Vector2 to = from + translation;
  const Vector2 lower{std::min(from.x, to.x) - radius, std::min(from.y, to.y) - radius};
  const Vector2 upper{std::max(from.x, to.x) + radius, std::max(from.y, to.y) + radius};
  grid.Query(lower, upper,
             [&](std::uint32_t index) { SweepInto(index, from, translation, radius, filter, out); });
  FinishCast(out);
}

// Measures against the same outline the casts sweep against. It takes no filter, so triggers are
// measured too; a missing or switched-off collider or a non-finite point gives no value.
std::optional<float> PhysicsWorld::DistanceTo(ColliderId collider, Vector2 point) const {
  const ColliderRecord* record = _colliders.Get(collider);
  if (!record || !record->enabled || !Finite(point)) return std::nullopt;
  const WorldShape shape = ShapeOf(*record->fixture);
  return shape.isCircle ? swept_circle::DistanceToCircle(point, shape.center, shape.radius)
                        : swept_circle::DistanceToPolygon(point, shape.Vertices(), shape.Normals());
}

}  // namespace tamo::engine
