#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace tamo::engine {

// Per-device state of the layers above the engine: what would be a static member
// elsewhere (a class's single instance, a process-wide flag) is a service of the
// runtime. Services are created on first use and destroyed with the runtime, newest
// first. A lookup is an index into a table, not a hash: the bus and other per-frame
// callers reach their service on every call.
class Services {
 public:
  Services() = default;
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;
  ~Services() { Clear(); }

  template <class T>
  T& Get() {
    if (T* existing = Find<T>()) [[likely]]
      return *existing;
    return Create<T>();
  }

  template <class T>
  T* Find() const {
    std::size_t key = KeyOf<T>();
    return key < _byKey.size() ? static_cast<T*>(_byKey[key]) : nullptr;
  }

  void Clear() {
    while (!_owned.empty()) {
      std::unique_ptr<HolderBase> last = std::move(_owned.back());
      _owned.pop_back();
      _byKey[last->key] = nullptr;  // gone before its destructor runs, which may look others up
    }
  }

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
    std::size_t key = 0;
  };
  template <class T>
  struct Holder final : HolderBase {
    T value{};
  };

  // Out of line, so that the lookup above stays a few instructions where it is inlined.
  template <class T>
  [[gnu::noinline]] T& Create() {
    auto owned = std::make_unique<Holder<T>>();
    owned->key = KeyOf<T>();
    T& value = owned->value;
    if (_byKey.size() <= owned->key) _byKey.resize(owned->key + 1, nullptr);
    _byKey[owned->key] = &value;
    _owned.push_back(std::move(owned));
    return value;
  }

  // Each service type's place in every runtime's table, numbered on first use. The
  // numbering names types, like typeid; it carries no device's state.
  static std::size_t NextKey() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
  }
  template <class T>
  static std::size_t KeyOf() {
    static const std::size_t key = NextKey();
    return key;
  }

  std::vector<void*> _byKey;
  std::vector<std::unique_ptr<HolderBase>> _owned;
};

}  // namespace tamo::engine
