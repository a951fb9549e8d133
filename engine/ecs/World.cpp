#include "engine/ecs/World.h"

#include <limits>

namespace tamo::engine {

World::~World() = default;

bool World::AllowStructural() {
  const bool allowed = !IsIterating();
  assert(allowed && "structural change while iterating a World: record it in a CommandBuffer");
  if (!allowed) _refused.fetch_add(1, std::memory_order_relaxed);
  return allowed;
}

Entity World::CreateEntity() {
  if (!AllowStructural()) return {};
  std::uint32_t index;
  if (!_free.empty()) {
    index = _free.back();
    _free.pop_back();
  } else {
    assert(_slots.size() < std::numeric_limits<std::uint32_t>::max() && "entity slots exhausted");
    index = static_cast<std::uint32_t>(_slots.size());
    _slots.emplace_back();
  }
  _slots[index].alive = true;
  ++_live;
  return {index, _slots[index].generation};
}

bool World::DestroyEntity(Entity entity) {
  if (!AllowStructural() || !IsAlive(entity)) return false;
  for (auto& [type, pool] : _pools) pool->Remove(entity);
  Slot& slot = _slots[entity.index];
  slot.alive = false;
  --_live;
  // A slot whose generation would wrap is retired, so no old id can ever match again.
  if (slot.generation == std::numeric_limits<std::uint32_t>::max()) return true;
  ++slot.generation;
  _free.push_back(entity.index);
  return true;
}

void World::KeepDiscarded(std::unique_ptr<DiscardBase> discarded) {
  std::lock_guard lock(_discardMutex);
  // Outside a pass nobody can still hold an earlier throw-away component legitimately
  // (it lives until the next call), so the pile does not grow without bound.
  if (!IsIterating()) _discarded.clear();
  _discarded.push_back(std::move(discarded));
}

void World::ReleaseDiscarded() {
  std::lock_guard lock(_discardMutex);
  _discarded.clear();
}

}  // namespace tamo::engine
