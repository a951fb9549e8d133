/*
 * Keeps the sparse index and the dense entity array in step as a pool gains and loses entities.
 */
#include "engine/ecs/ComponentPool.h"

namespace tamo::engine {

void PoolBase::PushEntity(Entity entity) {
  if (entity.index >= _sparse.size()) _sparse.resize(size_t{entity.index} + 1, kAbsent);
  _sparse[entity.index] = static_cast<std::uint32_t>(_entities.size());
  _entities.push_back(entity);
}

void PoolBase::EraseEntityAt(std::uint32_t at) {
  _sparse[_entities[at].index] = kAbsent;
  if (at + 1 != _entities.size()) {
    _entities[at] = _entities.back();
    // Erasing position 0 of A, B, C leaves C, B, with C's sparse entry now 0.
    _sparse[_entities[at].index] = at;
  }
  _entities.pop_back();
}

}  // namespace tamo::engine
