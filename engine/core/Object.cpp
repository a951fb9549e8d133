/*
 * Gives objects their ids and finds them again by slot index and generation, which is how a Ref
 * notices that its object is gone. Add sets the object's id, registry and runtime; the destructor
 * calls Remove, so the registry must outlive the objects still registered in it.
 */
#include "engine/core/Object.h"

#include <cassert>

namespace tamo::engine {

Object::~Object() {
  if (_registry) _registry->Remove(*this);
}

Runtime& Object::runtime() const {
  assert(_runtime && "object was not created by a runtime");
  return *_runtime;
}

ObjectId ObjectRegistry::Add(Object& object) {
  assert(!object._registry && "object registered twice");
  std::uint32_t index;
  if (!_free.empty()) {
    index = _free.back();
    _free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(_slots.size());
    _slots.push_back({});
  }
  Slot& slot = _slots[index];
  slot.object = &object;
  // A slot's first use gets generation 1. When slot 5 is reused, {5, 1} becomes {5, 2}, and Find
  // on the old id returns null.
  ++slot.generation;
  object._id = {index, slot.generation};
  object._registry = this;
  object._runtime = _runtime;
  ++_live;
  return object._id;
}

void ObjectRegistry::Remove(Object& object) {
  if (object._registry != this) return;
  Slot& slot = _slots[object._id.index];
  if (slot.object == &object) {
    slot.object = nullptr;
    _free.push_back(object._id.index);
    --_live;
    ++_removals;
  }
  object._registry = nullptr;
}

Object* ObjectRegistry::Find(ObjectId id) const {
  if (id.index == 0 || id.index >= _slots.size()) return nullptr;
  const Slot& slot = _slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

}  // namespace tamo::engine
