#pragma once

#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace tamo::engine {

class SceneObject;

// Placement of a scene object: local position, rotation and scale relative to its
// parent; the world placement is derived from the parent chain on demand.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : _owner(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Owner() const { return *_owner; }

  Vector3 LocalPosition() const { return _localPosition; }
  Quaternion LocalRotation() const { return _localRotation; }
  Vector3 LocalScale() const { return _localScale; }
  Vector3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
  void SetLocalPosition(Vector3 position) { _localPosition = position; }
  void SetLocalRotation(Quaternion rotation) { _localRotation = Quaternion::Normalize(rotation); }
  void SetLocalScale(Vector3 scale) { _localScale = scale; }
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

  Vector3 Position() const;
  Quaternion Rotation() const;
  Vector3 LossyScale() const;
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetPosition(Vector3 position);
  void SetRotation(Quaternion rotation);
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  void SetPositionAndRotation(Vector3 position, Quaternion rotation);

  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(Rotation()) * world; }

  void Translate(Vector3 worldDelta) { SetPosition(Position() + worldDelta); }
  void Rotate(Vector3 localEulerDegrees) { SetLocalRotation(_localRotation * Quaternion::Euler(localEulerDegrees)); }
  void LookAt(Vector3 worldTarget, Vector3 up = Vector3::Up());

  Transform* Parent() const { return _parent; }
  // With worldPositionStays the object keeps its world placement; otherwise its local
  // values are kept and it moves with the new parent. A parent inside the object's own
  // subtree is refused.
  bool SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& Children() const { return _children; }
  size_t ChildCount() const { return _children.size(); }
  Transform* GetChild(size_t index) const { return index < _children.size() ? _children[index] : nullptr; }
  // A direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;
  Transform& Root();
  int SiblingIndex() const;
  void SetSiblingIndex(int index);

 private:
  friend class SceneObject;
  friend class Runtime;
  SceneObject* _owner;
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
  Vector3 _localPosition;
  Quaternion _localRotation;
  Vector3 _localScale = Vector3::One();
};

}  // namespace tamo::engine
