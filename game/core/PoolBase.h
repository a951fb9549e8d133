#pragma once

#include <algorithm>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/content/ComponentTypes.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/scene/Component.h"

namespace tamo {

// A fixed stock of inactive copies of one template, kept as children of the pool's own
// object, with an optional growth by one copy at a time. T is the behaviour the template
// carries at its root; the caller activates what it gets and hands it back when done.
template <class T>
class PoolBase : public engine::Behaviour {
 public:
  engine::AssetRef objectTemplate;  // authored as "template"
  int size = 0;
  bool isExpandable = false;
  std::vector<engine::Ref<T>> freeList;
  std::vector<engine::Ref<T>> usedList;

  void Awake() override {
    const size_t stock = static_cast<size_t>(std::max(size, 0));
    freeList.reserve(stock);
    usedList.reserve(stock);
    for (size_t i = 0; i < stock; ++i)
      if (!AddCopy()) break;  // a template that cannot be made says so once
  }

  // A copy, still inactive; null when the stock is out and may not grow.
  T* Get() {
    while (!freeList.empty() && !Live(freeList.back())) freeList.pop_back();  // destroyed meanwhile
    if (freeList.empty() && isExpandable) AddCopy();
    if (freeList.empty()) return nullptr;
    T* taken = freeList.back().Get();
    freeList.pop_back();
    usedList.push_back(taken);
    return taken;
  }

  // Back into the stock, inactive, at the pool's place. Only what was taken goes back, and
  // only once: a second return would hand one copy out twice.
  void ReturnObject(T* pooledObject) {
    if (!pooledObject) return;
    auto found = std::find(usedList.begin(), usedList.end(), engine::Ref<T>(pooledObject));
    if (found == usedList.end()) return;
    usedList.erase(found);
    freeList.push_back(pooledObject);
    engine::SceneObject& object = pooledObject->Owner();
    object.SetActive(false);
    object.SetParent(&Owner(), true);
    object.GetTransform().SetLocalPosition({});
  }

  // The content fields every pool of this kind has.
  template <class Pool>
  static void RegisterFields(engine::TypeBuilder<Pool>& type) {
    type.Field("template", &PoolBase::objectTemplate)
        .Field("size", &PoolBase::size)
        .Field("isExpandable", &PoolBase::isExpandable);
  }

 private:
  static bool Live(const engine::Ref<T>& entry) {
    T* pooled = entry.Get();
    return pooled && !pooled->IsDestroying() && !pooled->Owner().IsDestroying();
  }

  bool AddCopy() {
    engine::Runtime& device = runtime();
    if (!objectTemplate.IsSet()) return false;
    const engine::ContentTemplate* source = device.Content().LoadTemplate(objectTemplate.address);
    if (!source) return false;
    engine::SceneObject* copy = device.Content().Instantiate(*source, &Owner());
    if (!copy) return false;
    T* pooled = copy->GetComponent<T>();
    if (!pooled) {
      device.Log().Write(engine::LogType::Error, "Pool template " + objectTemplate.address + " has no " +
                                                     device.Content().Types().NameOf(typeid(T)));
      device.Destroy(copy);
      objectTemplate = {};  // no use trying again
      return false;
    }
    copy->SetActive(false);
    freeList.push_back(pooled);
    return true;
  }
};

}  // namespace tamo
