#pragma once

#include "engine/core/Object.h"

namespace tamo {

class MatchManager;

// What would be the match manager's static members, kept per device in the runtime's
// services: the published instance, and the game speed and cease fire that outlive any
// one manager (their defaults hold while no match exists).
struct MatchState {
  engine::Ref<MatchManager> instance;
  float gameSpeed = 1;
  bool ceaseFire = false;
};

}  // namespace tamo
