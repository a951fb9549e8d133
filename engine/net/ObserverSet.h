#pragma once

#include <algorithm>
#include <vector>

#include "engine/net/transport/Transport.h"

namespace tamo::engine {

// The connections one object is sent to, in ascending id order. A handful at most, for
// objects made and ended by the thousand: a sorted vector keeps them without a node each,
// and a pooled object that comes back keeps its room for the next life.
class ObserverSet {
 public:
  using const_iterator = std::vector<ConnectionId>::const_iterator;

  // True when the connection was not in the set yet.
  bool insert(ConnectionId id) {
    if (_ids.capacity() == 0) _ids.reserve(kUsualRoom);
    auto it = std::lower_bound(_ids.begin(), _ids.end(), id);
    if (it != _ids.end() && *it == id) return false;
    _ids.insert(it, id);
    return true;
  }
  void erase(ConnectionId id) {
    auto it = std::lower_bound(_ids.begin(), _ids.end(), id);
    if (it != _ids.end() && *it == id) _ids.erase(it);
  }
  bool contains(ConnectionId id) const { return std::binary_search(_ids.begin(), _ids.end(), id); }
  void clear() { _ids.clear(); }
  bool empty() const { return _ids.empty(); }
  std::size_t size() const { return _ids.size(); }
  const_iterator begin() const { return _ids.begin(); }
  const_iterator end() const { return _ids.end(); }

 private:
  static constexpr std::size_t kUsualRoom = 8;  // a full room of players
  std::vector<ConnectionId> _ids;
};

}  // namespace tamo::engine
