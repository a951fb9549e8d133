#include "game/core/DebugState.h"

#include <algorithm>

namespace tamo {

int QuitCallbacks::Add(std::function<void()> callback) {
  int id = _nextId++;
  _callbacks.emplace_back(id, std::move(callback));
  return id;
}

void QuitCallbacks::Remove(int id) {
  std::erase_if(_callbacks, [id](const auto& entry) { return entry.first == id; });
}

void QuitCallbacks::Invoke(const std::function<void(const std::function<void()>&)>& call) const {
  // A callback may add or remove callbacks: walk a copy and skip the removed ones.
  auto callbacks = _callbacks;
  for (const auto& [id, callback] : callbacks) {
    bool present = std::any_of(_callbacks.begin(), _callbacks.end(), [id = id](const auto& e) { return e.first == id; });
    if (present) call(callback);
  }
}

}  // namespace tamo
