// PhysicsWorld: overlap and ray queries.
#include <box2d/b2_distance.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/physics/PhysicsCallbacks.h"
#include "engine/physics/PhysicsWorld.h"

namespace tamo::engine {

namespace {

// Touching counts as overlapping; this absorbs the rounding of the distance computation.
constexpr float kTouchSlack = 1e-5f;

// Gathers only the candidates of the broad phase, whose bounding boxes meet the query box. Whoever
// uses it must still test the real shapes, as OverlapCircle does.
class AabbCollector final : public b2QueryCallback {
 public:
  bool ReportFixture(b2Fixture* fixture) override {
    fixtures.push_back(fixture);
    // True keeps the query going; false would end it at this fixture.
    return true;
  }
  std::vector<b2Fixture*> fixtures;
};

// Keeps the nearest accepted hit although Box2D reports fixtures in no fixed order. Each accepted
// hit shortens the ray to its own fraction, so after a hit at 0.7 one at 0.4 replaces it, while
// one at 0.9 is out of reach.
class ClosestRayHit final : public b2RayCastCallback {
 public:
  using Accept = std::function<bool(b2Fixture*)>;
  explicit ClosestRayHit(Accept accept) : _accept(std::move(accept)) {}

  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                      float fraction) override {
    if (!_accept(fixture)) return -1;  // skip it, keep the ray as long as it is
    hit = fixture;
    hitPoint = point;
    hitNormal = normal;
    hitFraction = fraction;
    return fraction;  // only nearer hits from here on
  }

  b2Fixture* hit = nullptr;
  b2Vec2 hitPoint{0, 0};
  b2Vec2 hitNormal{0, 0};
  float hitFraction = 1;

 private:
  Accept _accept;
};

// Exact distance from a point to a fixture's shape outline (0 inside). A circle's outline
// is its centre widened by its radius; a box's is its polygon, Box2D's skin left out.
float DistanceToShape(b2Fixture* fixture, b2Vec2 point) {
  b2CircleShape probe;
  probe.m_p.SetZero();
  probe.m_radius = 0;
  b2DistanceInput input;
  input.proxyA.Set(&probe, 0);
  input.proxyB.Set(fixture->GetShape(), 0);
  input.transformA.Set(point, 0);
  input.transformB = fixture->GetBody()->GetTransform();
  // Without radii the distance runs between the bare cores: a circle counts as its centre point,
  // which is why its radius is taken off below.
  input.useRadii = false;
  b2SimplexCache cache;
  // b2Distance reads the cache first, so a count of zero is needed to start without an earlier
  // result.
  cache.count = 0;
  b2DistanceOutput output;
  b2Distance(&output, &cache, &input);
  const float radius = fixture->GetType() == b2Shape::e_circle ? fixture->GetShape()->m_radius : 0.0f;
  // A point 0.3 from the centre of a circle of radius 0.5 gives -0.2, which is raised to 0 for
  // "inside".
  return std::max(0.0f, output.distance - radius);
}

}  // namespace

bool PhysicsWorld::PassesFilter(const ColliderRecord& record, const QueryFilter& filter) const {
  return record.enabled && (filter.layerMask & LayerBit(record.layer)) != 0 &&
         (filter.includeTriggers || !record.isTrigger);
}

std::vector<ColliderId> PhysicsWorld::OverlapCircle(Vector2 center, float radius, QueryFilter filter) const {
  std::vector<ColliderId> found;
  if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(radius) || radius < 0) {
    Refuse("OverlapCircle", "non-finite centre or a negative radius");
    return found;
  }
  AabbCollector collector;
  // The box is wider than the circle at its corners. With radius 1, a tiny collider at (0.9, 0.9)
  // from the centre is a candidate but lies about 1.27 away, so the distance test drops it.
  b2AABB box;
  box.lowerBound.Set(center.x - radius, center.y - radius);
  box.upperBound.Set(center.x + radius, center.y + radius);
  _world->QueryAABB(&collector, box);
  for (b2Fixture* fixture : collector.fixtures) {
    const std::uint32_t index = PhysicsCallbacks::IndexOf(fixture);
    const ColliderRecord* record = _colliders.AtIndex(index);
    if (!record || !PassesFilter(*record, filter)) continue;
    if (DistanceToShape(fixture, b2Vec2(center.x, center.y)) <= radius + kTouchSlack) {
      found.push_back(_colliders.IdAt(index));
    }
  }
  // The tree's reporting order depends on its layout; sorting by slot index makes the result
  // repeatable.
  std::sort(found.begin(), found.end(), [](ColliderId a, ColliderId b) { return a.index < b.index; });
  return found;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vector2 from, Vector2 to, QueryFilter filter) const {
  const Vector2 ray = to - from;
  // Must come before the length test, which a NaN would pass because comparing with it is false.
  if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y)) {
    Refuse("Raycast", "non-finite end points");
    return std::nullopt;
  }
  // Box2D asserts on a ray of no length; such a ray crosses nothing anyway.
  if (ray.x * ray.x + ray.y * ray.y <= 1e-12f) return std::nullopt;
  // Filtering happens during the cast, not after it, so a rejected collider in front does not hide
  // an accepted one behind it.
  ClosestRayHit callback([&](b2Fixture* fixture) {
    const ColliderRecord* record = _colliders.AtIndex(PhysicsCallbacks::IndexOf(fixture));
    return record && PassesFilter(*record, filter);
  });
  _world->RayCast(&callback, b2Vec2(from.x, from.y), b2Vec2(to.x, to.y));
  if (!callback.hit) return std::nullopt;
  // Accepted fixtures had a record, so the lookups by this index find one.
  const std::uint32_t index = PhysicsCallbacks::IndexOf(callback.hit);
  RaycastHit hit;
  hit.collider = _colliders.IdAt(index);
  hit.body = _colliders.AtIndex(index)->body;
  hit.userId = _colliders.AtIndex(index)->userId;
  hit.point = {callback.hitPoint.x, callback.hitPoint.y};
  hit.normal = {callback.hitNormal.x, callback.hitNormal.y};
  hit.fraction = callback.hitFraction;
  return hit;
}

}  // namespace tamo::engine
