#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamo::engine {

class ObjectRegistry;
class Runtime;

// Index plus generation; zero is null. An id is never handed out twice: a slot that is
// reused gets a new generation, so an old id reads as missing.
struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  bool IsNull() const { return index == 0; }
  std::uint64_t Packed() const { return (std::uint64_t{generation} << 32) | index; }
  friend bool operator==(ObjectId, ObjectId) = default;
};

// Base of everything a weak handle can point at: scene objects and their components.
// The runtime registers an object when it creates it and unregisters it when the
// object is destroyed; from then on every handle to it reads as missing.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  ObjectId Id() const { return _id; }
  ObjectRegistry* Registry() const { return _registry; }
  Runtime& runtime() const;

  // True between a destroy request and the end of the frame that carries it out.
  bool IsDestroying() const { return _destroying; }

 private:
  friend class ObjectRegistry;
  friend class Runtime;
  ObjectId _id;
  ObjectRegistry* _registry = nullptr;
  Runtime* _runtime = nullptr;
  bool _destroying = false;
};

// Slot table of the live objects of one runtime.
class ObjectRegistry {
 public:
  explicit ObjectRegistry(Runtime& runtime) : _runtime(&runtime) {}
  ObjectRegistry(const ObjectRegistry&) = delete;
  ObjectRegistry& operator=(const ObjectRegistry&) = delete;

  ObjectId Add(Object& object);
  void Remove(Object& object);
  Object* Find(ObjectId id) const;
  size_t LiveCount() const { return _live; }
  // Grows with every removal: a caller that saw the same count before and after a call
  // knows that nothing it checked went away meanwhile.
  std::uint64_t RemovalCount() const { return _removals; }

 private:
  struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 0;
  };
  Runtime* _runtime;
  std::vector<Slot> _slots{Slot{}};  // slot 0 stands for null
  std::vector<std::uint32_t> _free;
  size_t _live = 0;
  std::uint64_t _removals = 0;
};

// Weak handle to an object of type T. Reads as missing once the object is destroyed;
// test it (or call Get) before each use and keep raw pointers no longer than one call.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object)  // NOLINT: implicit, a handle stands in for the pointer it was made from
      : _registry(object ? static_cast<const Object*>(object)->Registry() : nullptr),
        _id(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const {
    if (!_registry) return nullptr;
    return static_cast<T*>(_registry->Find(_id));
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  ObjectId Id() const { return _id; }
  void Reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a._id == b._id && a._registry == b._registry; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

 private:
  ObjectRegistry* _registry = nullptr;
  ObjectId _id;
};

using ObjectRef = Ref<Object>;

}  // namespace tamo::engine
