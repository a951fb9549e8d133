#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace tamo::engine {

// Per-device state of the layers above the engine: what would be a static member
// elsewhere (a class's single instance, a process-wide flag) is a service of the
// runtime. Services are created on first use and destroyed with the runtime, newest
// first.
class Services {
 public:
  Services() = default;
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;
  ~Services() { Clear(); }

  template <class T>
  T& Get() {
    if (T* existing = Find<T>()) return *existing;
    auto owned = std::make_unique<Holder<T>>();
    owned->type = std::type_index(typeid(T));
    T& value = owned->value;
    _byType.emplace(std::type_index(typeid(T)), &value);
    _owned.push_back(std::move(owned));
    return value;
  }

  template <class T>
  T* Find() const {
    auto it = _byType.find(std::type_index(typeid(T)));
    return it == _byType.end() ? nullptr : static_cast<T*>(it->second);
  }

  void Clear() {
    while (!_owned.empty()) {
      std::unique_ptr<HolderBase> last = std::move(_owned.back());
      _owned.pop_back();
      _byType.erase(last->type);  // gone before its destructor runs, which may look others up
    }
  }

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
    std::type_index type = typeid(void);
  };
  template <class T>
  struct Holder final : HolderBase {
    T value{};
  };
  std::unordered_map<std::type_index, void*> _byType;
  std::vector<std::unique_ptr<HolderBase>> _owned;
};

}  // namespace tamo::engine
