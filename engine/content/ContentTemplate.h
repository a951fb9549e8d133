#pragma once

#include <string>

#include "engine/content/ContentPlan.h"

namespace tamo::engine {

// One loaded template: an object tree with a stable asset id (networking spawns by it).
struct ContentTemplate {
  std::string address;  // "templates/Bullet"
  std::string assetId;  // 32 lower-case hex digits
  ContentPlan plan;     // a single root at index 0
};

}  // namespace tamo::engine
