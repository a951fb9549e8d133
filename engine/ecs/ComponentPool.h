#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/ecs/Entity.h"

namespace tamo::engine {

// Sparse set of one component type: the components and their entities sit in two dense
// arrays, in the same order, so a pass over a pool walks contiguous memory. The sparse
// array maps an entity index to its dense position. Removal moves the last element into
// the hole, so dense order is not insertion order once something was removed.
class PoolBase {
 public:
  static constexpr std::uint32_t kAbsent = ~std::uint32_t{0};

  PoolBase() = default;
  PoolBase(const PoolBase&) = delete;
  PoolBase& operator=(const PoolBase&) = delete;
  virtual ~PoolBase() = default;

  size_t Size() const { return _entities.size(); }
  const std::vector<Entity>& Entities() const { return _entities; }

  // Dense position of the entity's component, or kAbsent.
  std::uint32_t IndexOf(Entity entity) const {
    if (entity.index >= _sparse.size()) return kAbsent;
    std::uint32_t at = _sparse[entity.index];
    return at != kAbsent && _entities[at] == entity ? at : kAbsent;
  }
  bool Contains(Entity entity) const { return IndexOf(entity) != kAbsent; }

  virtual bool Remove(Entity entity) = 0;

 protected:
  void PushEntity(Entity entity);
  // Swap-removes the entity at a dense position; the derived pool has already moved
  // its component the same way.
  void EraseEntityAt(std::uint32_t at);

 private:
  std::vector<std::uint32_t> _sparse;
  std::vector<Entity> _entities;
};

template <class T>
class ComponentPool final : public PoolBase {
 public:
  // The entity must not have a T yet.
  template <class... Args>
  T& Emplace(Entity entity, Args&&... args) {
    _components.emplace_back(std::forward<Args>(args)...);
    PushEntity(entity);
    return _components.back();
  }

  T& At(std::uint32_t at) { return _components[at]; }
  T* Find(Entity entity) {
    std::uint32_t at = IndexOf(entity);
    return at == kAbsent ? nullptr : &_components[at];
  }

  bool Remove(Entity entity) override {
    std::uint32_t at = IndexOf(entity);
    if (at == kAbsent) return false;
    if (at + 1 != _components.size()) _components[at] = std::move(_components.back());
    _components.pop_back();
    EraseEntityAt(at);
    return true;
  }

 private:
  std::vector<T> _components;
};

}  // namespace tamo::engine
