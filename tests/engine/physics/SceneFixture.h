/*
 * Gives physics tests a running world, builders for its objects and a record of the contact hooks
 * those objects receive. A test creates objects with Character and Box, advances time with Frames,
 * then reads the ContactRecorder that both builders attach. The fixture's lookup helpers
 * dereference what they find without a check, so the object must have the component asked for. The
 * runtime is declared before the scope and log that use it, so it is built first and destroyed
 * last.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"

namespace tamo::engine::test {

// Writes down every contact hook and Update call, with the frame it came in.
class ContactRecorder : public Behaviour {
 public:
  // Objects are held through Ref, which tests false once its target is destroyed, so a record may
  // outlive what it describes. Trigger entries leave ownCollider, hasPoint and normal at their
  // defaults, since a trigger hook receives only the other collider.
  struct Call {
    std::string hook;
    std::uint64_t frame = 0;
    Ref<SceneObject> other;
    Ref<Collider> otherCollider;
    Ref<Collider> ownCollider;
    bool hasPoint = false;
    Vector3 normal;
  };
  std::vector<Call> calls;
  bool recordUpdates = false;

  // Names match exactly and carry no "On" prefix: ask for "CollisionEnter". A misspelt name gives
  // 0 rather than an error.
  int Count(const std::string& hook) const {
    int n = 0;
    for (const Call& call : calls) n += call.hook == hook ? 1 : 0;
    return n;
  }
  // Returns null when there is no such call. The pointer goes into the calls vector, so a later
  // recorded call can leave it dangling; read it before stepping on.
  const Call* First(const std::string& hook) const {
    for (const Call& call : calls)
      if (call.hook == hook) return &call;
    return nullptr;
  }

  void Update() override {
    if (recordUpdates) calls.push_back({"Update", Frame(), {}, {}, {}, false, {}});
  }
  void OnCollisionEnter(const Collision& c) override { Note("CollisionEnter", c); }
  void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c); }
  void OnTriggerEnter(Collider& other) override {
    calls.push_back({"TriggerEnter", Frame(), &other.Owner(), &other, {}, false, {}});
  }
  void OnTriggerExit(Collider& other) override {
    calls.push_back({"TriggerExit", Frame(), &other.Owner(), &other, {}, false, {}});
  }

 private:
  std::uint64_t Frame() const { return runtime().Clock().FrameCount(); }
  void Note(const char* hook, const Collision& c) {
    calls.push_back({hook, Frame(), c.otherObject, c.otherCollider, c.ownCollider, c.hasContactPoint, c.normal});
  }
};

constexpr double kFrame = 1.0 / 60.0;

// A runtime with helpers that build the game's kinds of physics objects.
class PhysicsSceneTest : public ::testing::Test {
 protected:
  PhysicsSceneTest() : log(runtime.Log()) {}

  // A player or enemy: dynamic, upright, a circle.
  SceneObject* Character(const std::string& name, Vector3 position, const std::string& tag = "Untagged",
                         float radius = 0.5f) {
    SceneObject* object = runtime.CreateObject(name);
    object->GetTransform().SetPosition(position);
    object->SetTag(tag);
    auto* body = object->AddComponent<Rigidbody>();
    body->fixedRotation = true;
    auto* shape = object->AddComponent<SphereCollider>();
    shape->radius = radius;
    object->AddComponent<ContactRecorder>();
    return object;
  }
  // A wall or trigger volume: a static box.
  SceneObject* Box(const std::string& name, Vector3 position, Vector3 size, bool trigger = false,
                   const std::string& tag = "Untagged") {
    // No Rigidbody is added, and that is what makes the collider's body static.
    SceneObject* object = runtime.CreateObject(name);
    object->GetTransform().SetPosition(position);
    object->SetTag(tag);
    auto* shape = object->AddComponent<BoxCollider>();
    shape->size = size;
    shape->isTrigger = trigger;
    object->AddComponent<ContactRecorder>();
    return object;
  }

  static ContactRecorder& Recorder(SceneObject* object) { return *object->GetComponent<ContactRecorder>(); }
  static Rigidbody& Body(SceneObject* object) { return *object->GetComponent<Rigidbody>(); }
  // Looks up by the base class, so it finds the sphere of a Character as well as the box of a Box.
  static Collider& Shape(SceneObject* object) { return *object->GetComponent<Collider>(); }
  PhysicsWorld& World() { return PhysicsScene::Of(runtime).World(); }
  void Frames(int count, double step = kFrame) { runtime.StepFrames(count, step); }

  Runtime runtime;
  Runtime::Scope scope{runtime};
  LogCapture log;
};

}  // namespace tamo::engine::test
