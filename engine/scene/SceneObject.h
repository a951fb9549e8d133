#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace tamo::engine {

using SceneId = int;  // 0: no scene

// A node of a scene: name, tag, layer, active flag, placement and components.
// Scene objects are made by the runtime (Runtime::CreateObject, or from content) and
// removed with Runtime::Destroy.
class SceneObject final : public Object {
 public:
  explicit SceneObject(std::string name);
  ~SceneObject() override;

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  const std::string& Tag() const { return _tag; }
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return _tag == tag; }
  int Layer() const { return _layer; }
  void SetLayer(int layer) { _layer = layer; }

  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  Transform& GetTransform() { return _transform; }
  const Transform& GetTransform() const { return _transform; }
  SceneObject* Parent() const;
  // Re-parenting keeps the world placement unless told otherwise; the object moves
  // into its new parent's scene.
  bool SetParent(SceneObject* parent, bool worldPositionStays = true);

  SceneId Scene() const { return _scene; }

  // Adds a component; on an active object a behaviour's Awake and OnEnable run now.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroying()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroying()) found.push_back(t);
    return found;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

 private:
  friend class Runtime;
  friend class Transform;
  void Attach(std::unique_ptr<Component> component);
  std::unique_ptr<Component> Detach(Component& component);
  void OnParentChanged();
  void SetSceneRecursive(SceneId scene);

  std::string _name;
  std::string _tag = "Untagged";
  int _layer = 0;
  bool _activeSelf = true;
  SceneId _scene = 0;
  Transform _transform{*this};
  std::vector<std::unique_ptr<Component>> _components;
  // Where the runtime keeps it (its objects, its index by tag), so that removal needs no search.
  std::size_t _objectPlace = 0;
  SlotList<SceneObject>* _tagList = nullptr;
  std::size_t _tagPlace = SlotList<SceneObject>::Nowhere;
};

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (includeInactive || ActiveInHierarchy())
    if (T* own = GetComponent<T>()) return own;
  for (Transform* child : _transform.Children())
    if (T* found = child->Owner().GetComponentInChildren<T>(includeInactive)) return found;
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* at = this; at; at = at->Parent())
    if (T* found = at->GetComponent<T>()) return found;
  return nullptr;
}

}  // namespace tamo::engine
