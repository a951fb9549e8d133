#pragma once

#include <cstddef>
#include <vector>

namespace tamo::engine {

// Members in the order they were added, removed in constant time: a removal leaves a
// hole that walks skip, and the holes are closed (order kept) once they are half the
// list, so each removal pays for a constant share of the closing. Every member keeps its
// own place (a field of the member) up to date through the list.
template <class T>
class SlotList {
 public:
  static constexpr std::size_t Nowhere = static_cast<std::size_t>(-1);

  void Add(T* member, std::size_t& place) {
    place = _entries.size();
    _entries.push_back({member, &place});
    ++_live;
  }

  // Removes the member kept at `place` (which then reads Nowhere); nothing if it is Nowhere.
  void Remove(std::size_t& place) {
    if (place == Nowhere || place >= _entries.size() || _entries[place].place != &place) return;
    _entries[place] = {};
    place = Nowhere;
    --_live;
    while (_head < _entries.size() && !_entries[_head].member) ++_head;
    if (_entries.size() - _live > MinHolesToClose && (_entries.size() - _live) * 2 > _entries.size()) Close();
  }

  // Walks by index over Size() places; At() is null where a member was removed. A
  // removal during a walk may close the holes, moving later members forward.
  std::size_t Size() const { return _entries.size(); }
  T* At(std::size_t index) const { return _entries[index].member; }
  std::size_t LiveCount() const { return _live; }
  T* First() const { return _head < _entries.size() ? _entries[_head].member : nullptr; }

 private:
  static constexpr std::size_t MinHolesToClose = 32;
  struct Entry {
    T* member = nullptr;
    std::size_t* place = nullptr;
  };

  void Close() {
    std::size_t to = 0;
    for (const Entry& entry : _entries) {
      if (!entry.member) continue;
      *entry.place = to;
      _entries[to++] = entry;
    }
    _entries.resize(to);
    _head = 0;
  }

  std::vector<Entry> _entries;
  std::size_t _live = 0;
  std::size_t _head = 0;  // no member before it: the first one is found without a walk
};

}  // namespace tamo::engine
