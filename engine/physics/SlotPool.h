#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/PhysicsIds.h"

namespace tamo::engine {

// Storage behind generational ids: slots are reused through a free list, and releasing a
// slot moves its generation on so ids handed out earlier stop resolving.
template <typename T, typename Id>
class SlotPool {
 public:
  // Fills a free slot (or a new one) with a fresh T and returns its id.
  Id Acquire() {
    std::uint32_t index;
    if (!_free.empty()) {
      index = _free.back();
      _free.pop_back();
    } else {
      index = static_cast<std::uint32_t>(_slots.size());
      _slots.push_back({});
    }
    Slot& slot = _slots[index];
    slot.live = true;
    slot.value = T{};
    ++_count;
    return {index, slot.generation};
  }

  void Release(Id id) {
    Slot* slot = Find(id);
    if (!slot) return;
    slot->live = false;
    slot->value = T{};
    // Zero is the null generation: skip it when the counter wraps.
    if (++slot->generation == 0) slot->generation = 1;
    _free.push_back(id.index);
    --_count;
  }

  T* Get(Id id) {
    Slot* slot = Find(id);
    return slot ? &slot->value : nullptr;
  }
  const T* Get(Id id) const { return const_cast<SlotPool*>(this)->Get(id); }

  // By index alone, for callbacks that carry only the index; null for a free slot.
  T* AtIndex(std::uint32_t index) {
    return index < _slots.size() && _slots[index].live ? &_slots[index].value : nullptr;
  }
  const T* AtIndex(std::uint32_t index) const { return const_cast<SlotPool*>(this)->AtIndex(index); }
  Id IdAt(std::uint32_t index) const {
    return index < _slots.size() && _slots[index].live ? Id{index, _slots[index].generation} : Id{};
  }

  std::size_t Count() const { return _count; }
  std::uint32_t Capacity() const { return static_cast<std::uint32_t>(_slots.size()); }

 private:
  struct Slot {
    T value{};
    std::uint32_t generation = 1;
    bool live = false;
  };

  Slot* Find(Id id) {
    if (id.IsNull() || id.index >= _slots.size()) return nullptr;
    Slot& slot = _slots[id.index];
    return slot.live && slot.generation == id.generation ? &slot : nullptr;
  }

  std::vector<Slot> _slots;
  std::vector<std::uint32_t> _free;
  std::size_t _count = 0;
};

}  // namespace tamo::engine
