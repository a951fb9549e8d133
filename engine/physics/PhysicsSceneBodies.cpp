// The physics scene's side of components entering and leaving the world.
#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SceneGround.h"

namespace tamo::engine {

using namespace scene_ground;

namespace {

// Lists the object's own colliders, then those of its children, depth first, whether or not they
// are in the world; the caller sorts them out.
void CollectColliders(SceneObject& object, std::vector<Collider*>& out) {
  for (Collider* collider : object.GetComponents<Collider>()) out.push_back(collider);
  for (Transform* child : object.GetTransform().Children()) CollectColliders(child->Owner(), out);
}

}  // namespace

// The nearest body in the world on the collider's object or above it.
Rigidbody* PhysicsScene::BodyFor(const Collider& collider) const {
  // A body that is not in the world is passed over and the search goes on upwards. Null means the
  // collider stands alone.
  for (const SceneObject* at = &collider.Owner(); at; at = at->Parent())
    for (Rigidbody* body : at->GetComponents<Rigidbody>())
      if (body->IsInWorld()) return body;
  return nullptr;
}

// Puts a collider into the world on the body found by BodyFor or, without one, on a static body of
// its own. Expects the collider to hold no world ids, as Unbuild leaves it. On failure it still
// holds none.
void PhysicsScene::Build(Collider& collider) {
  SceneObject& owner = collider.Owner();
  const Transform& transform = owner.GetTransform();
  const float yaw = YawOf(transform);
  Rigidbody* rigidbody = BodyFor(collider);
  BodyId body;
  if (rigidbody) {
    body = rigidbody->_body;
  } else {
    BodyDef def;
    def.type = BodyType::Static;
    def.position = ToGround(transform.Position());
    def.angle = AngleOfYaw(yaw);
    def.userId = collider.Id().Packed();
    body = _world->CreateBody(def);
    collider._ownBody = body;
    collider._syncedPosition = def.position;
    collider._syncedYaw = yaw;
  }
  // Taken from the world, not from the body's transform, which game code may have moved since the
  // last sync.
  const Vector2 bodyPosition = _world->GetPosition(body).value_or(Vector2{});
  const float bodyAngle = _world->GetAngle(body).value_or(0);

  ColliderDef def = collider.Shape(transform.LossyScale());
  // Copied before the placement fields are filled in; FieldsChanged later compares the shape,
  // sizes, centre and trigger flag with these.
  collider._builtShape = def;
  collider._builtCenter = collider.center;
  collider._builtTrigger = collider.isTrigger;
  // Turns the world-space gap into the body's own frame. With the body at (1, 0) turned by 180
  // degrees and the collider's centre at (3, 0), the gap (2, 0) becomes the offset (-2, 0).
  def.offset = Rotate(ToGround(transform.TransformPoint(collider.center)) - bodyPosition, -bodyAngle);
  def.angle = AngleOfYaw(yaw) - bodyAngle;
  def.isTrigger = collider.isTrigger;
  def.layer = owner.Layer();
  def.tag = TagNumber(owner.Tag());
  def.userId = collider.Id().Packed();
  collider._layer = owner.Layer();
  collider._tag = owner.Tag();
  // A body that could not be made gives a null id too, so both failures share the path below.
  const ColliderId id = body ? _world->AddCollider(body, def) : ColliderId{};
  if (!id) {
    _runtime->Log().Write(LogType::Error,
                          fmt::format("Physics: the collider of '{}' stays out of the world (layer {} must be "
                                      "0..{}, sizes finite and at least 0.01)",
                                      owner.Name(), owner.Layer(), kLayerCount - 1));
    // Without this a refused collider would leave an empty static body behind.
    if (!collider._ownBody.IsNull()) _world->DestroyBody(collider._ownBody);
    collider._ownBody = {};
    return;
  }
  collider._collider = id;
  collider._rigidbody = rigidbody;
  if (rigidbody) rigidbody->_colliders.emplace_back(&collider);
  // The collider has a new id, so its ignored pairs must be set again. A partner outside the world
  // is covered when it is built itself, since both sides list the pair.
  for (const Ref<Collider>& partner : collider._ignored)
    if (partner && partner->IsInWorld()) _world->IgnoreCollision(id, partner->_collider, true);
}

// Undoes Build but keeps the ignored pairs and the scene's list entry, so that Build can follow at
// once. Null ids are skipped, which makes it harmless on a collider that was never built.
void PhysicsScene::Unbuild(Collider& collider) {
  if (Rigidbody* rigidbody = collider._rigidbody.Get())
    std::erase(rigidbody->_colliders, Ref<Collider>(&collider));
  if (!collider._collider.IsNull()) _world->DestroyCollider(collider._collider);
  if (!collider._ownBody.IsNull()) _world->DestroyBody(collider._ownBody);
  collider._collider = {};
  collider._ownBody = {};
  collider._rigidbody = nullptr;
}

// Each pair is listed on both colliders, so it has to be removed from the partner's list as well.
void PhysicsScene::ForgetIgnores(Collider& collider) {
  for (const Ref<Collider>& partner : collider._ignored)
    if (Collider* other = partner.Get()) std::erase(other->_ignored, Ref<Collider>(&collider));
  collider._ignored.clear();
}

// Does nothing for a collider already in the world, and lists it only if Build succeeded.
void PhysicsScene::Enter(Collider& collider) {
  if (collider.IsInWorld()) return;
  Build(collider);
  if (collider.IsInWorld()) _colliders.emplace_back(&collider);
}

// Unlike a rebuild, leaving ends the ignored pairs, so they do not come back if the collider
// enters again.
void PhysicsScene::Leave(Collider& collider) {
  ForgetIgnores(collider);
  Unbuild(collider);
  std::erase(_colliders, Ref<Collider>(&collider));
}

void PhysicsScene::Enter(Rigidbody& rigidbody) {
  if (rigidbody.IsInWorld()) return;
  SceneObject& owner = rigidbody.Owner();
  const Transform& transform = owner.GetTransform();
  BodyDef def;
  def.type = rigidbody.Type();
  def.position = ToGround(transform.Position());
  def.angle = AngleOfYaw(YawOf(transform));
  // The velocity Leave stored, so switching a body off and on again keeps its motion.
  def.velocity = ToGround(rigidbody._velocity);
  def.linearDamping = rigidbody.linearDamping;
  def.fixedRotation = rigidbody.fixedRotation;
  def.bullet = rigidbody.continuous;
  def.userId = rigidbody.Id().Packed();
  rigidbody._built = def;
  rigidbody._body = _world->CreateBody(def);
  if (rigidbody._body.IsNull()) {
    _runtime->Log().Write(LogType::Error,
                          fmt::format("Physics: the body of '{}' stays out of the world (damping must be finite "
                                      "and not negative)",
                                      owner.Name()));
    return;
  }
  // Set to the starting place, so the next Advance does not see a move.
  rigidbody._syncedPosition = def.position;
  rigidbody._syncedYaw = YawOf(transform);
  _bodies.emplace_back(&rigidbody);
  // Colliders below that moved with another body, or stood alone, now move with this one.
  std::vector<Collider*> below;
  CollectColliders(owner, below);
  for (Collider* collider : below) {
    // Colliders outside the world are left alone; they look for their body when they enter.
    if (!collider->IsInWorld() || collider->_rigidbody.Get() == &rigidbody) continue;
    // A collider with a nearer body of its own stays with that one.
    if (BodyFor(*collider) != &rigidbody) continue;
    Unbuild(*collider);
    Build(*collider);
  }
}

// The shape is worked out afresh with the current scale, so rescaling an object also counts as a
// change. Layer and tag are absent because SyncColliders updates them without a rebuild.
bool PhysicsScene::FieldsChanged(const Collider& collider) const {
  const ColliderDef now = collider.Shape(collider.GetTransform().LossyScale());
  const ColliderDef& built = collider._builtShape;
  return now.shape != built.shape || now.halfExtents != built.halfExtents || now.radius != built.radius ||
         collider.center != collider._builtCenter || collider.isTrigger != collider._builtTrigger;
}

// Compares only what is fixed when the body is made; position, angle and velocity are handled
// while it lives.
bool PhysicsScene::FieldsChanged(const Rigidbody& rigidbody) const {
  const BodyDef& built = rigidbody._built;
  return rigidbody.Type() != built.type || rigidbody.linearDamping != built.linearDamping ||
         rigidbody.fixedRotation != built.fixedRotation || rigidbody.continuous != built.bullet;
}

// Takes the body out and finds a new home for the colliders it carried.
void PhysicsScene::Leave(Rigidbody& rigidbody) {
  if (!rigidbody.IsInWorld()) return;
  // Must be read before the body is destroyed.
  rigidbody._velocity = FromGround(_world->GetVelocity(rigidbody._body).value_or(Vector2{}));
  std::vector<Ref<Collider>> attached = std::move(rigidbody._colliders);
  rigidbody._colliders.clear();
  _world->DestroyBody(rigidbody._body);  // takes its colliders with it
  // Cleared before the colliders are rebuilt, so that BodyFor no longer picks this body.
  rigidbody._body = {};
  std::erase(_bodies, Ref<Rigidbody>(&rigidbody));
  for (const Ref<Collider>& ref : attached) {
    Collider* collider = ref.Get();
    if (!collider) continue;
    // The id died with the body; it is cleared here so that nothing uses it before Build sets a
    // new one.
    collider->_collider = {};
    collider->_rigidbody = nullptr;
    // Colliders that stay go over to the next body up, or stand alone; those on their way
    // out leave with their own OnDisable.
    const SceneObject& owner = collider->Owner();
    if (collider->IsDestroying() || owner.IsDestroying() || !owner.ActiveInHierarchy() ||
        !collider->IsActiveAndEnabled())
      continue;
    // Build and not Enter, because the collider still has its entry in _colliders. Those that were
    // not rebuilt lose theirs in the purge below.
    Build(*collider);
  }
  std::erase_if(_colliders, [](const Ref<Collider>& ref) { return !ref || !ref->IsInWorld(); });
}

}  // namespace tamo::engine
