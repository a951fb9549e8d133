#pragma once

#include <gtest/gtest.h>

#include "engine/ecs/World.h"

namespace tamo::engine {

// A copy of the entity's component; a missing one fails the test and reads as default.
template <class T>
T Read(const World& world, Entity entity) {
  const T* found = world.Get<T>(entity);
  EXPECT_NE(found, nullptr) << "entity " << entity.index << ":" << entity.generation;
  return found ? *found : T{};
}

}  // namespace tamo::engine
