#pragma once

#include "engine/core/Object.h"

namespace tamo {

class MatchManager;

// What would be the match manager's static game speed and cease fire, kept per device in
// the runtime's services: they outlive any one manager (their defaults hold while no match
// exists).
struct MatchState {
  float gameSpeed = 1;
  bool ceaseFire = false;
};

}  // namespace tamo
