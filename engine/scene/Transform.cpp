/*
 * Works out world placement by climbing the parent chain on every call; no world value is stored,
 * so moving an ancestor shows at once in all its descendants. The world setters go the other way:
 * they convert the wanted value through the parent's current world placement and keep just the
 * local result. Each parent link has a matching entry in the parent's child list, and the
 * hierarchy edits here change both together.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"

namespace tamo::engine {

namespace {
// A zero scale axis cannot be undone, so the result is 0 instead of infinity or NaN reaching a
// local value.
float SafeDivide(float value, float by) { return by == 0 ? 0 : value / by; }
}  // namespace

Vector3 Transform::Position() const {
  if (!_parent) return _localPosition;
  return _parent->TransformPoint(_localPosition);
}

Quaternion Transform::Rotation() const {
  if (!_parent) return _localRotation;
  return _parent->Rotation() * _localRotation;
}

Vector3 Transform::LossyScale() const {
  if (!_parent) return _localScale;
  // Scales multiply axis by axis without regard to rotations between the levels, so the result
  // cannot express a skew.
  return Vector3::Scale(_parent->LossyScale(), _localScale);
}

void Transform::SetPosition(Vector3 position) {
  _localPosition = _parent ? _parent->InverseTransformPoint(position) : position;
}

void Transform::SetRotation(Quaternion rotation) {
  rotation = Quaternion::Normalize(rotation);
  _localRotation = _parent ? Quaternion::Inverse(_parent->Rotation()) * rotation : rotation;
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  return Position() + Rotation() * Vector3::Scale(LossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  // Undoes TransformPoint in reverse order: translation, rotation, then scale. Unrotated at x = 10
  // with scale 2, world x 14 becomes 4, then local 2.
  Vector3 unrotated = Quaternion::Inverse(Rotation()) * (world - Position());
  Vector3 scale = LossyScale();
  return {SafeDivide(unrotated.x, scale.x), SafeDivide(unrotated.y, scale.y), SafeDivide(unrotated.z, scale.z)};
}

void Transform::LookAt(Vector3 worldTarget, Vector3 up) {
  Vector3 direction = worldTarget - Position();
  // A target exactly at this position gives no direction, so the rotation is kept.
  if (direction.SqrMagnitude() > 0) SetRotation(Quaternion::LookRotation(direction, up));
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->_parent)
    if (t == &ancestor) return true;
  return false;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == _parent) return true;
  // IsChildOf counts the object itself, so this also refuses self-parenting; a cycle would make
  // the parent walks endless.
  if (parent && parent->IsChildOf(*this)) return false;
  // World values depend on _parent, so they must be read before the links change.
  Vector3 position = Position();
  Quaternion rotation = Rotation();
  Vector3 scale = LossyScale();
  if (_parent) std::erase(_parent->_children, this);
  _parent = parent;
  if (_parent) _parent->_children.push_back(this);
  if (worldPositionStays) {
    SetPosition(position);
    SetRotation(rotation);
    Vector3 parentScale = _parent ? _parent->LossyScale() : Vector3::One();
    // World scale 2 under a parent of scale 4 becomes local 0.5.
    _localScale = {SafeDivide(scale.x, parentScale.x), SafeDivide(scale.y, parentScale.y),
                   SafeDivide(scale.z, parentScale.z)};
  }
  _owner->OnParentChanged();
  return true;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty() && at) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* child : at->_children)
      if (child->_owner->Name() == name) {
        next = child;
        break;
      }
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // An empty path leaves `at` on this object, which counts as not found.
  return const_cast<Transform*>(at == this ? nullptr : at);
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->_parent) t = t->_parent;
  return *t;
}

int Transform::SiblingIndex() const {
  if (!_parent) return 0;
  auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
  return static_cast<int>(it - _parent->_children.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!_parent) return;
  auto& siblings = _parent->_children;
  std::erase(siblings, this);
  // Clamped after removal, so the size counts just the other siblings: with three in total, index
  // 5 becomes 2, the last place.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

}  // namespace tamo::engine
