/*
 * Drives one runtime's physics through its frame hook. Advance first remakes bodies whose fields
 * changed, then brings colliders up to date, so that these act on the current bodies. It then
 * turns elapsed time into whole fixed steps, carries moved bodies along during them, writes the
 * results back to the transforms and hands out contacts last. The synced position and yaw kept on
 * each component link one frame to the next: a transform that differs from them was moved by
 * something other than this write-back.
 */
#include "engine/physics/PhysicsScene.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SceneGround.h"

namespace tamo::engine {

using namespace scene_ground;

// A null _runtime marks a scene that is not attached yet, so the world and the frame hook are made
// once.
PhysicsScene& PhysicsScene::Of(Runtime& runtime) {
  PhysicsScene& scene = runtime.GetServices().Get<PhysicsScene>();
  if (!scene._runtime) scene.Attach(runtime);
  return scene;
}

PhysicsScene* PhysicsScene::Find(Runtime& runtime) { return runtime.GetServices().Find<PhysicsScene>(); }

// The world comes before the projectiles, which are built on it. The hook captures this, so it
// must not outlive the scene; the destructor removes it.
void PhysicsScene::Attach(Runtime& runtime) {
  _runtime = &runtime;
  _world = std::make_unique<PhysicsWorld>(PhysicsSettings{}, &runtime.Log());
  _projectiles = std::make_unique<Projectiles>(*_world);
  _hookId = runtime.AddFrameHook(FramePhase::Physics, [this] { Advance(_runtime->Clock().DeltaTime()); });
}

PhysicsScene::~PhysicsScene() {
  if (_runtime && _hookId) _runtime->RemoveFrameHook(_hookId);
}

// Advance divides by the step, so zero, negative and non-finite values are turned down and the old
// step stays.
bool PhysicsScene::SetFixedStep(float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return false;
  _fixedStep = seconds;
  return true;
}

// Numbers are handed out in order of first use, starting at 1, and stay with their tag for the
// scene's life; 0 is kept for untagged.
std::uint16_t PhysicsScene::TagNumber(const std::string& tag) {
  if (tag.empty() || tag == "Untagged") return 0;
  if (auto it = _tags.find(tag); it != _tags.end()) return it->second;
  if (_tags.size() >= 0xFFFE) return 0;  // beyond what the world carries: reads as untagged
  const auto number = static_cast<std::uint16_t>(_tags.size() + 1);
  _tags.emplace(tag, number);
  return number;
}

// Static colliders follow their transforms by teleporting; every collider follows its
// object's layer and tag.
void PhysicsScene::SyncColliders() {
  // Dropping dead entries first is what lets the loop dereference each reference unchecked.
  std::erase_if(_colliders, [](const Ref<Collider>& ref) { return !ref || !ref->IsInWorld(); });
  for (const Ref<Collider>& ref : _colliders) {
    Collider& collider = *ref;
    SceneObject& owner = collider.Owner();
    if (owner.Layer() != collider._layer) {
      // Stored before the world is asked, so a refused layer is logged once and not again every
      // frame.
      collider._layer = owner.Layer();
      if (!_world->SetColliderLayer(collider._collider, owner.Layer()))
        _runtime->Log().Write(LogType::Error,
                              fmt::format("Physics: layer {} of '{}' is outside 0..{}; the collider keeps its "
                                          "old layer",
                                          owner.Layer(), owner.Name(), kLayerCount - 1));
    }
    if (FieldsChanged(collider)) {
      Unbuild(collider);
      Build(collider);
      // Build can refuse the new shape. The collider then has no world id to update, and its list
      // entry goes at a later purge.
      if (!collider.IsInWorld()) continue;
    }
    if (owner.Tag() != collider._tag) {
      collider._tag = owner.Tag();
      _world->SetColliderTag(collider._collider, TagNumber(owner.Tag()));
    }
    // A collider riding on a Rigidbody has no body of its own; Advance moves that body instead.
    if (collider._ownBody.IsNull()) continue;
    const Transform& transform = owner.GetTransform();
    const Vector2 position = ToGround(transform.Position());
    if (Vector2::Distance(position, collider._syncedPosition) > kSamePlace) {
      _world->SetPosition(collider._ownBody, position);
      collider._syncedPosition = position;
    }
    const float yaw = YawOf(transform);
    if (std::abs(YawDelta(collider._syncedYaw, yaw)) > kSameYaw) {
      _world->SetAngle(collider._ownBody, AngleOfYaw(yaw));
      collider._syncedYaw = yaw;
    }
  }
}

// A body whose fields changed is made anew; its colliders go over with it.
void PhysicsScene::RebuildChangedBodies() {
  // Collected first because Leave and Enter both change _bodies. Leave stores the velocity and
  // Enter reads it back, so the new body keeps its speed.
  std::vector<Ref<Rigidbody>> changed;
  for (const Ref<Rigidbody>& ref : _bodies)
    if (ref && ref->IsInWorld() && FieldsChanged(*ref)) changed.push_back(ref);
  for (const Ref<Rigidbody>& ref : changed) {
    if (!ref) continue;
    Leave(*ref);
    if (ref) Enter(*ref);
  }
}

void PhysicsScene::Advance(float deltaTime) {
  RebuildChangedBodies();
  SyncColliders();
  std::erase_if(_bodies, [](const Ref<Rigidbody>& ref) { return !ref || !ref->IsInWorld(); });

  if (std::isfinite(deltaTime) && deltaTime > 0) _accumulator += deltaTime;
  // A hair of slack so that frames of exactly n steps are not one short by rounding.
  int steps = static_cast<int>(std::floor(_accumulator / _fixedStep + 1e-4));
  // With steps of 1/60 s and a limit of 8, a frame of 0.5 s asks for 30 steps, gets 8 and forgets
  // the rest, so one long frame does not burden the next ones.
  if (steps > _maxSubSteps) {
    steps = _maxSubSteps;
    _accumulator = 0;
  } else {
    // 0.04 s at 1/60 s a step is 2.4 steps: two run and about 0.0067 s stays. The floor at zero
    // covers a step granted by the slack.
    _accumulator = std::max(0.0, _accumulator - steps * static_cast<double>(_fixedStep));
  }

  // Transforms moved by game code, and MovePosition requests, become drives: velocities
  // set before each step that carry the body along the move, so the world stops it.
  struct Drive {
    Ref<Rigidbody> body;
    Vector2 from;
    Vector2 to;
    Vector2 velocity;  // the body's own, given back after the steps
  };
  std::vector<Drive> drives;
  for (const Ref<Rigidbody>& ref : _bodies) {
    Rigidbody& body = *ref;
    const Transform& transform = body.GetTransform();
    const float yaw = YawOf(transform);
    // Turns are not carried through the steps like moves; the body takes the new angle at once.
    if (std::abs(YawDelta(body._syncedYaw, yaw)) > kSameYaw) {
      _world->SetAngle(body._body, AngleOfYaw(yaw));
      body._syncedYaw = yaw;
    }
    const Vector2 placed = ToGround(transform.Position());
    std::optional<Vector2> target = body._moveTarget;
    // A MovePosition request wins over a moved transform.
    if (!target && Vector2::Distance(placed, body._syncedPosition) > kSamePlace) target = placed;
    if (!target) continue;
    if (steps == 0 && body._moveTarget) continue;  // waits for a frame that steps
    body._moveTarget.reset();
    const Vector2 current = _world->GetPosition(body._body).value_or(*target);
    // Without steps there is nothing to carry the body, and a move too long for the frame's steps
    // is not carried either; both become a teleport.
    if (steps == 0 || Vector2::Distance(current, *target) > kMaxTravelPerStep * static_cast<float>(steps)) {
      _world->SetPosition(body._body, *target);
      continue;
    }
    drives.push_back({ref, current, *target, _world->GetVelocity(body._body).value_or(Vector2{})});
  }

  for (int step = 0; step < steps; ++step) {
    // With 4 steps this is 0.25, 0.5, 0.75 and 1, so the last step aims at the target itself.
    const float along = static_cast<float>(step + 1) / static_cast<float>(steps);
    for (const Drive& drive : drives)
      if (Rigidbody* body = drive.body.Get())
        _world->MoveTo(body->_body, Vector2::Lerp(drive.from, drive.to, along), _fixedStep);
    _world->Step(_fixedStep);
  }
  // Otherwise the speed used for the drive would carry the body on past its target.
  for (const Drive& drive : drives)
    if (Rigidbody* body = drive.body.Get()) _world->SetVelocity(body->_body, drive.velocity);

  // Write the bodies' places back.
  for (const Ref<Rigidbody>& ref : _bodies) {
    Rigidbody* body = ref.Get();
    if (!body || !body->IsInWorld()) continue;
    Transform& transform = body->GetTransform();
    if (std::optional<Vector2> position = _world->GetPosition(body->_body)) {
      const Vector3 placed = transform.Position();
      // Tiny differences are not written, and the height stays the transform's own, since the
      // world is flat.
      if (Vector2::Distance(*position, ToGround(placed)) > kSamePlace)
        transform.SetPosition(FromGround(*position, placed.y));
      // Read back from the transform, not from the body, so that rounding or a skipped write is
      // not taken for a move next frame.
      body->_syncedPosition = ToGround(transform.Position());
    }
    if (!body->fixedRotation) {
      if (std::optional<float> angle = _world->GetAngle(body->_body)) {
        // Only the difference in yaw is applied, about the up axis, so a tilt of the object is not
        // wiped out.
        const float turn = YawDelta(YawOf(transform), YawOfAngle(*angle));
        if (std::abs(turn) > kSameYaw)
          transform.SetRotation(Quaternion::AngleAxis(turn, Vector3::Up()) * transform.Rotation());
      }
    }
    body->_syncedYaw = YawOf(transform);
  }

  // Comes after the loops over _bodies because handlers may destroy objects or take components out
  // of the world.
  Deliver(_world->DrainContacts());
}

}  // namespace tamo::engine
