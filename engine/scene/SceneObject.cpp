/*
 * Holds a scene node's own state and tells the runtime when its tag, activation or components
 * change, so that indexes and lifecycle hooks can follow. While Registry() is not set, changes are
 * only stored. The hierarchy itself lives in Transform; parent lookups and re-parenting go through
 * it.
 */
#include "engine/scene/SceneObject.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace tamo::engine {

SceneObject::SceneObject(std::string name) : _name(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetTag(std::string tag) {
  if (tag == _tag) return;
  _tag = std::move(tag);
  if (Registry()) runtime().IndexTag(*this);
}

bool SceneObject::ActiveInHierarchy() const {
  // One inactive ancestor is enough to make the whole subtree inactive.
  for (const SceneObject* at = this; at; at = at->Parent())
    if (!at->_activeSelf) return false;
  return true;
}

void SceneObject::SetActive(bool active) {
  if (active == _activeSelf) return;
  _activeSelf = active;
  if (Registry()) runtime().RefreshActivation(*this);
}

SceneObject* SceneObject::Parent() const {
  Transform* parent = _transform.Parent();
  return parent ? &parent->Owner() : nullptr;
}

bool SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  return _transform.SetParent(parent ? &parent->GetTransform() : nullptr, worldPositionStays);
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
  // The owner is set before the runtime hears of the component, since hooks may use it.
  component->_owner = this;
  Component& added = *component;
  _components.push_back(std::move(component));
  if (Registry()) runtime().OnComponentAdded(added);
}

std::unique_ptr<Component> SceneObject::Detach(Component& component) {
  auto it = std::find_if(_components.begin(), _components.end(),
                         [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
  if (it == _components.end()) return nullptr;
  // Ownership passes to the caller; a component not on this object gives null.
  std::unique_ptr<Component> detached = std::move(*it);
  _components.erase(it);
  return detached;
}

void SceneObject::OnParentChanged() {
  // An object that becomes a root keeps the scene it was in.
  if (SceneObject* parent = Parent()) SetSceneRecursive(parent->_scene);
  if (Registry()) runtime().RefreshActivation(*this);
}

void SceneObject::SetSceneRecursive(SceneId scene) {
  _scene = scene;
  for (Transform* child : _transform.Children()) child->Owner().SetSceneRecursive(scene);
}

}  // namespace tamo::engine
