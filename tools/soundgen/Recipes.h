#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Synth.h"

namespace tamo::soundgen {

struct Recipe {
  std::string name;  // the file is <name>.wav
  std::function<Sound()> make;
};

// Every clip the game's sound sets use, in a fixed order.
std::vector<Recipe> AllRecipes();

}  // namespace tamo::soundgen
