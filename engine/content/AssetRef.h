#pragma once

#include <string>

namespace tamo::engine {

// An authored reference to another piece of content by its address ("templates/Bullet",
// "sounds/shot.wav"); the loader checks that it exists when the referring content loads.
struct AssetRef {
  std::string address;

  bool IsSet() const { return !address.empty(); }
  friend bool operator==(const AssetRef&, const AssetRef&) = default;
};

}  // namespace tamo::engine
