#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace tamo::engine {

// The listeners of one control event (a click, a changed value). A listener added or
// removed while the event runs takes effect from its next run.
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  int AddListener(Listener listener) {
    _listeners.emplace_back(++_lastId, std::move(listener));
    return _lastId;
  }
  void RemoveListener(int id) {
    std::erase_if(_listeners, [id](const auto& l) { return l.first == id; });
  }
  void RemoveAllListeners() { _listeners.clear(); }
  size_t ListenerCount() const { return _listeners.size(); }

  void Invoke(Args... args) const {
    const auto listeners = _listeners;
    for (const auto& [id, listener] : listeners) listener(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> _listeners;
  int _lastId = 0;
};

}  // namespace tamo::engine
