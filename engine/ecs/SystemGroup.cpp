#include <cassert>

#include "engine/ecs/System.h"
#include "engine/ecs/World.h"

namespace tamo::engine {

SystemGroup::~SystemGroup() {
  for (auto it = _systems.rbegin(); it != _systems.rend(); ++it) (*it)->OnDestroy(*_world);
}

System& SystemGroup::Add(std::unique_ptr<System> system) {
  assert(system && "adding a null system");
  System& added = *system;
  _systems.push_back(std::move(system));
  added.OnCreate(*_world);
  return added;
}

void SystemGroup::Update(float dt) {
  // Systems are held by pointer, so one added meanwhile cannot move the others; the
  // count is taken first so that it waits for the next frame.
  const size_t count = _systems.size();
  for (size_t i = 0; i < count; ++i) _systems[i]->OnUpdate(*_world, dt);
}

}  // namespace tamo::engine
