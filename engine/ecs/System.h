#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace tamo::engine {

class World;

// A pass over the ECS world, run once per frame by its group. OnUpdate runs outside any
// query, so it may change the world directly; inside its own Each callbacks it records
// structural changes in a CommandBuffer instead.
class System {
 public:
  System() = default;
  System(const System&) = delete;
  System& operator=(const System&) = delete;
  virtual ~System() = default;

  // Once, when the system joins a group.
  virtual void OnCreate(World&) {}
  // Every frame, `dt` seconds of game time after the previous one.
  virtual void OnUpdate(World& world, float dt) = 0;
  // Once, when the group is torn down (the reverse of the order of adding).
  virtual void OnDestroy(World&) {}
};

// Systems of one world, run in the order they were added. A system added while the
// group updates first runs in the next Update. An exception escaping a system leaves
// the rest of the frame's systems unrun and goes to the caller (the runtime's guard).
class SystemGroup {
 public:
  explicit SystemGroup(World& world) : _world(&world) {}
  SystemGroup(const SystemGroup&) = delete;
  SystemGroup& operator=(const SystemGroup&) = delete;
  ~SystemGroup();

  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& added = *system;
    Add(std::move(system));
    return added;
  }
  System& Add(std::unique_ptr<System> system);

  void Update(float dt);

  size_t Count() const { return _systems.size(); }
  template <class T>
  T* Find() const {
    for (auto& system : _systems)
      if (auto* found = dynamic_cast<T*>(system.get())) return found;
    return nullptr;
  }

 private:
  World* _world;
  std::vector<std::unique_ptr<System>> _systems;
};

}  // namespace tamo::engine
