// The runtime's side of scene objects: creation, the behaviour lifecycle, destruction
// and the lookups by type and tag.
#include <algorithm>
#include <cassert>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"

namespace tamo::engine {

SceneObject* Runtime::CreateObject(std::string name, SceneObject* parent) {
  // A child joins its parent's scene, whichever scene is active.
  SceneId scene = parent ? parent->Scene() : _scenes->ActiveScene();
  // A bare runtime has no scene yet: the first object brings one.
  if (scene == 0) scene = _scenes->CreateScene("Untitled");
  return Adopt(std::make_unique<SceneObject>(std::move(name)), parent, scene);
}

SceneObject* Runtime::CreateObjectInScene(std::string name, SceneId scene) {
  return Adopt(std::make_unique<SceneObject>(std::move(name)), nullptr, scene);
}

// Takes ownership and registers the object. The index stored in _objectPlace lets DestroyNow free
// it without a search, and the reference stays valid because the move changes only the owning
// pointer.
SceneObject* Runtime::Adopt(std::unique_ptr<SceneObject> owned, SceneObject* parent, SceneId scene) {
  SceneObject& object = *owned;
  _objects.Add(object);
  object._scene = scene;
  object._objectPlace = _sceneObjects.size();
  _sceneObjects.push_back(std::move(owned));
  if (parent) object._transform.SetParent(&parent->GetTransform(), false);
  if (_constructionDepth > 0) _awaitingWake.emplace_back(&object);
  return &object;
}

// Constructions nest and only the outermost close wakes anything: at depth 2 the first call leaves
// 1 and returns, the second reaches 0 and goes on.
void Runtime::EndConstruction() {
  assert(_constructionDepth > 0);
  if (--_constructionDepth > 0) return;
  // The list is taken out first, since an Awake may open a construction of its own and fill
  // _awaitingWake again. An object may be listed several times; a behaviour that is already
  // settled is left as it is.
  std::vector<Ref<SceneObject>> woken = std::move(_awaitingWake);
  _awaitingWake.clear();
  for (auto& ref : woken)
    if (SceneObject* object = ref.Get())
      for (size_t i = 0; i < object->_components.size(); ++i)
        if (auto* behaviour = dynamic_cast<Behaviour*>(object->_components[i].get())) RefreshBehaviour(*behaviour);
}

void Runtime::OnComponentAdded(Component& component) {
  _objects.Add(component);
  // typeid of the reference gives the dynamic type, so a derived component is filed under its own
  // class and not under its base.
  SlotList<Component>& sameType = _byType[std::type_index(typeid(component))];
  sameType.Add(&component, component._typePlace);
  component._typeList = &sameType;
  auto* behaviour = dynamic_cast<Behaviour*>(&component);
  if (!behaviour) return;
  _behaviours.Add(behaviour, behaviour->_updatePlace);
  // Outside a construction, a behaviour on an active object gets its Awake, and OnEnable if
  // enabled, before this call returns.
  if (_constructionDepth > 0)
    _awaitingWake.emplace_back(&component.Owner());
  else
    RefreshBehaviour(*behaviour);
}

// Brings one behaviour's hooks in line with its enabled flag and its object's activity.
void Runtime::RefreshBehaviour(Behaviour& behaviour) {
  // Awake and OnEnable may free the behaviour, so this reference is checked before it is touched
  // again.
  Ref<Behaviour> alive(&behaviour);
  SceneObject& owner = behaviour.Owner();
  if (behaviour.IsDestroying() || owner.IsDestroying()) return;
  if (_constructionDepth > 0) {  // settled when the construction closes
    _awaitingWake.emplace_back(&owner);
    return;
  }
  // OnDisable goes only to a behaviour that had OnEnable, which keeps the two paired. One whose
  // object has not been active yet does not wake here; its Awake waits for the first activation.
  if (!owner.ActiveInHierarchy()) {
    if (behaviour._onEnableCalled) {
      behaviour._onEnableCalled = false;
      Guard([&] { behaviour.OnDisable(); });
    }
    return;
  }
  if (!behaviour._awoken) {
    // Set before the call, so a refresh from inside Awake does not run it twice. The enabled flag
    // plays no part: a disabled behaviour on an active object still wakes.
    behaviour._awoken = true;
    Guard([&] { behaviour.Awake(); });
    // Awake may have destroyed the behaviour or switched its object off, and then OnEnable must
    // not follow.
    if (!alive || behaviour.IsDestroying() || !owner.ActiveInHierarchy()) return;
  }
  if (behaviour._enabled && !behaviour._onEnableCalled) {
    behaviour._onEnableCalled = true;
    Guard([&] { behaviour.OnEnable(); });
    // Switching off and on again before RunStarts finds _startPending set, so no second entry is
    // queued.
    if (alive && !behaviour._started && !behaviour._startPending) {
      behaviour._startPending = true;
      _pendingStart.emplace_back(&behaviour);
    }
  } else if (!behaviour._enabled && behaviour._onEnableCalled) {
    behaviour._onEnableCalled = false;
    Guard([&] { behaviour.OnDisable(); });
  }
}

// Applies a change of activity to an object and then to its subtree, parents before children.
void Runtime::RefreshActivation(SceneObject& object) {
  Ref<SceneObject> alive(&object);
  // The reference is tested before _components is read, since a hook in the previous turn may have
  // freed the object. An index also survives components being added.
  for (size_t i = 0; alive && i < object._components.size(); ++i)
    if (auto* behaviour = dynamic_cast<Behaviour*>(object._components[i].get())) RefreshBehaviour(*behaviour);
  if (!alive) return;
  // Children are copied as references because the hooks may re-parent or destroy them and so
  // change the list being walked.
  std::vector<Ref<SceneObject>> children;
  for (Transform* child : object._transform.Children()) children.emplace_back(&child->Owner());
  for (auto& child : children)
    if (SceneObject* c = child.Get()) RefreshActivation(*c);
}

void Runtime::RunStarts() {
  // Behaviours enabled during this step start in the next frame.
  std::vector<Ref<Behaviour>> pending = std::move(_pendingStart);
  _pendingStart.clear();
  for (auto& ref : pending) {
    Behaviour* behaviour = ref.Get();
    if (!behaviour) continue;
    // Cleared even when Start is then skipped, so a behaviour disabled before its turn is queued
    // again the next time it is enabled.
    behaviour->_startPending = false;
    if (behaviour->_started || !behaviour->_onEnableCalled || behaviour->IsDestroying()) continue;
    // Set before the call, so a Start that throws is not tried again.
    behaviour->_started = true;
    Guard([&] { behaviour->Start(); });
  }
}

void Runtime::RunUpdates(bool late) {
  // Behaviours added during the pass are not updated before they have started.
  size_t count = _behaviours.Size();
  // Both bounds count: the first leaves out behaviours added during the pass, the second covers a
  // list that shrinks when removals close its holes.
  for (size_t i = 0; i < count && i < _behaviours.Size(); ++i) {
    Behaviour* behaviour = _behaviours.At(i);
    if (!behaviour || !behaviour->_started || !behaviour->_onEnableCalled || behaviour->IsDestroying())
      continue;
    if (late)
      Guard([&] { behaviour->LateUpdate(); });
    else
      Guard([&] { behaviour->Update(); });
  }
}

void Runtime::Destroy(Object* object, double delaySeconds) {
  // Null is ignored, and so is an object registered with another runtime, which this one does not
  // own.
  if (!object || object->Registry() != &_objects) return;
  if (delaySeconds > 0) {
    // A delayed object is not marked, so it runs on as usual. With the clock at 10 and a delay of
    // 2, it goes at the first end of frame that reaches 12, unless a call without delay brings
    // that forward.
    _pendingDestroy.push_back({ObjectRef(object), _clock.Time() + delaySeconds});
    return;
  }
  if (object->_destroying) return;
  // The mark takes the object out of updates and lookups at once, while its memory stays until the
  // end of the frame. Repeated calls stop at the test above.
  object->_destroying = true;
  _pendingDestroy.push_back({ObjectRef(object), _clock.Time()});
}

void Runtime::DontDestroyOnLoad(SceneObject* object) {
  if (!object) return;
  if (object->Parent()) {
    _log.Write(LogType::Warning, "DontDestroyOnLoad only works for root objects", object->Name());
    return;
  }
  // The tree changes scene, so DestroySceneObjects for its former scene no longer finds it.
  object->SetSceneRecursive(_scenes->KeptObjectsScene());
}

namespace {
// Lists each parent ahead of its children; DestroyNow walks the result backwards to free children
// first.
void CollectTree(SceneObject& root, std::vector<SceneObject*>& out) {
  out.push_back(&root);
  for (Transform* child : root.GetTransform().Children()) CollectTree(child->Owner(), out);
}
}  // namespace

// Every behaviour of the tree is disabled before any is destroyed, children after
// their parents; then the tree leaves every index and is freed.
void Runtime::DestroyNow(SceneObject& root) {
  std::vector<SceneObject*> tree;
  CollectTree(root, tree);
  std::vector<ObjectRef> refs(tree.begin(), tree.end());
  // The whole tree is marked before the first hook runs, so lookups made from hooks pass over it
  // and Destroy on its objects does nothing.
  for (SceneObject* object : tree) object->_destroying = true;
  auto eachBehaviour = [&](auto&& call) {
    for (ObjectRef& ref : refs) {
      auto* object = static_cast<SceneObject*>(ref.Get());
      if (!object) continue;
      for (size_t i = 0; i < object->_components.size(); ++i)
        if (auto* behaviour = dynamic_cast<Behaviour*>(object->_components[i].get())) call(*behaviour);
    }
  };
  eachBehaviour([&](Behaviour& b) {
    if (!b._onEnableCalled) return;
    b._onEnableCalled = false;
    Guard([&] { b.OnDisable(); });
  });
  // A behaviour that was never awake gets no OnDestroy.
  eachBehaviour([&](Behaviour& b) {
    if (b._awoken) Guard([&] { b.OnDestroy(); });
  });
  // Hooks may have re-parented or destroyed parts of the tree; free what is still ours.
  tree.clear();
  if (_objects.Find(root.Id()) == &root) CollectTree(root, tree);
  root._transform.SetParent(nullptr, true);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    SceneObject& object = **it;
    // The lists write through the place fields held by the members, so components leave them while
    // they still exist.
    for (auto& component : object._components) {
      Unindex(*component);
      _objects.Remove(*component);
    }
    if (object._tagList) object._tagList->Remove(object._tagPlace);
    object._tagList = nullptr;
    _objects.Remove(object);
    // The last object takes the freed place: the list of objects has no order to keep.
    size_t place = object._objectPlace;
    // The object leaves the vector first and stays alive to the end of this turn. With five
    // objects and place 1, the one at 4 moves to 1, its _objectPlace becomes 1 and the vector
    // shrinks to four.
    std::unique_ptr<SceneObject> owned = std::move(_sceneObjects[place]);
    if (place + 1 != _sceneObjects.size()) {
      _sceneObjects[place] = std::move(_sceneObjects.back());
      _sceneObjects[place]->_objectPlace = place;
    }
    _sceneObjects.pop_back();
    // Children were freed first, so this object has none left to free with it.
    owned->_transform._children.clear();
  }
}

// Removes one component from an object that lives on, with the same hooks as DestroyNow. Detaching
// comes last because the steps before it still use the component.
void Runtime::DestroyComponentNow(Component& component) {
  if (auto* b = dynamic_cast<Behaviour*>(&component)) {
    if (b->_onEnableCalled) {
      b->_onEnableCalled = false;
      Guard([&] { b->OnDisable(); });
    }
    if (b->_awoken) Guard([&] { b->OnDestroy(); });
  }
  Unindex(component);
  if (_objects.Find(component.Id()) != &component) return;
  _objects.Remove(component);
  component.Owner().Detach(component);
}

void Runtime::DestroySceneObjects(SceneId scene) {
  // The roots are gathered in a separate list because DestroyNow reorders _sceneObjects.
  for (SceneObject* root : RootObjects(scene)) {
    Ref<SceneObject> alive(root);
    if (alive) DestroyNow(*root);
  }
}

// Takes the object out of its type and update lists, each in constant time.
void Runtime::Unindex(Component& component) {
  // A repeated call does nothing: the list pointer is null by then and the update place reads
  // Nowhere.
  if (component._typeList) component._typeList->Remove(component._typePlace);
  component._typeList = nullptr;
  if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) _behaviours.Remove(behaviour->_updatePlace);
}

void Runtime::IndexTag(SceneObject& object) {
  if (object._tagList) object._tagList->Remove(object._tagPlace);
  object._tagList = nullptr;
  // Untagged objects are not indexed, so a search for this tag finds nothing.
  if (object._tag == "Untagged") return;
  SlotList<SceneObject>& tagged = _tags[object._tag];
  tagged.Add(&object, object._tagPlace);
  object._tagList = &tagged;
}

SceneObject* Runtime::FindWithTag(std::string_view tag) const {
  auto it = _tags.find(std::string(tag));
  if (it == _tags.end()) return nullptr;
  // The object that took the tag earliest wins; removed, inactive and dying ones are passed over.
  for (size_t i = 0; i < it->second.Size(); ++i)
    if (SceneObject* object = it->second.At(i);
        object && object->ActiveInHierarchy() && !object->IsDestroying())
      return object;
  return nullptr;
}

std::vector<SceneObject*> Runtime::FindObjectsWithTag(std::string_view tag) const {
  std::vector<SceneObject*> found;
  auto it = _tags.find(std::string(tag));
  if (it == _tags.end()) return found;
  for (size_t i = 0; i < it->second.Size(); ++i)
    if (SceneObject* object = it->second.At(i);
        object && object->ActiveInHierarchy() && !object->IsDestroying())
      found.push_back(object);
  return found;
}

// Scans every object, as names have no index. Freed places are refilled from the end, so among
// namesakes the one returned need not be the oldest.
SceneObject* Runtime::FindObjectByName(std::string_view name) const {
  for (const auto& object : _sceneObjects)
    if (object->Name() == name && object->ActiveInHierarchy() && !object->IsDestroying()) return object.get();
  return nullptr;
}

// Inactive and dying roots are included, unlike in the lookups above, so unloading a scene reaches
// them too.
std::vector<SceneObject*> Runtime::RootObjects(SceneId scene) const {
  std::vector<SceneObject*> roots;
  for (const auto& object : _sceneObjects)
    if (object->Scene() == scene && !object->Parent()) roots.push_back(object.get());
  return roots;
}

// Serves both type searches; visit returns false to stop the walk. Matches come grouped by exact
// type, in creation order only within one type.
void Runtime::ForEachOfType(const std::type_info& type, const std::function<bool(Component*)>& matches,
                            const std::function<bool(Component*)>& visit, bool includeInactive) const {
  for (const auto& [key, sameType] : _byType) {
    if (sameType.LiveCount() == 0) continue;
    // All members of a list share one exact type, so testing the first answers for the rest. The
    // empty lists skipped above would have no first member to test.
    if (key != std::type_index(type) && !matches(sameType.First())) continue;
    for (size_t i = 0; i < sameType.Size(); ++i) {
      Component* component = sameType.At(i);
      if (!component || component->IsDestroying() || component->Owner().IsDestroying()) continue;
      if (!includeInactive && !component->Owner().ActiveInHierarchy()) continue;
      if (!visit(component)) return;
    }
  }
}

}  // namespace tamo::engine
