#pragma once

#include <cstddef>

#include "engine/core/Object.h"
#include "engine/core/SlotList.h"
#include "engine/scene/Collision.h"

namespace tamo::engine {

class SceneObject;
class Transform;

// Something attached to a scene object. Plain components hold data; behaviours
// (Behaviour.h) also receive the lifecycle hooks.
class Component : public Object {
 public:
  SceneObject& Owner() const { return *_owner; }
  Transform& GetTransform() const;

 private:
  friend class SceneObject;
  friend class Runtime;
  SceneObject* _owner = nullptr;
  // Where the runtime's index by type keeps it, so that removal needs no search.
  SlotList<Component>* _typeList = nullptr;
  std::size_t _typePlace = SlotList<Component>::Nowhere;
};

// The lifecycle contract. The runtime calls, for each behaviour:
// - Awake: once, when its object is first active in the hierarchy (for objects made from
//   content, after every component of the tree exists and its fields are filled);
// - OnEnable: each time it becomes enabled and its object active in the hierarchy;
// - Start: once, in the frame's start step after it was first enabled, before its
//   first Update;
// - Update and LateUpdate: every frame while enabled and active, once started;
// - OnDisable: each time it stops being enabled or active (also before destruction);
// - OnDestroy: once, when it is destroyed, if Awake ran;
// - the contact hooks: after the physics step of a frame (after Start, before Update),
//   on every enabled behaviour of both objects of a contact.
// An exception that escapes a hook goes to the runtime's exception policy; the frame
// goes on with the next behaviour.
class Behaviour : public Component {
 public:
  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return _onEnableCalled; }
  bool HasStarted() const { return _started; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // A solid collider of this object began touching another.
  virtual void OnCollisionEnter(const Collision&) {}
  // A solid collider of this object stopped touching another (or either left the world).
  virtual void OnCollisionExit(const Collision&) {}
  // A collider of this object and `other` began to overlap, one of them being a trigger.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  // That overlap ended (or either collider left the world).
  virtual void OnTriggerExit(Collider& /*other*/) {}

 private:
  friend class Runtime;
  bool _enabled = true;
  bool _awoken = false;
  bool _onEnableCalled = false;
  bool _started = false;
  bool _startPending = false;
  std::size_t _updatePlace = SlotList<Behaviour>::Nowhere;  // in the runtime's update order
};

}  // namespace tamo::engine
