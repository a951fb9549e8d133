#pragma once

#include <array>
#include <cstdint>

#include "engine/physics/PhysicsTypes.h"

namespace tamo::engine {

// Which collision layers touch each other; symmetric, and every pair touches by default.
class CollisionMatrix {
 public:
  CollisionMatrix() { _rows.fill(kAllLayers); }

  static constexpr bool IsLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

  bool Collide(int a, int b) const {
    return IsLayer(a) && IsLayer(b) && (_rows[static_cast<std::size_t>(a)] & LayerBit(b)) != 0;
  }
  // The layers that layer touches, as a mask.
  std::uint32_t Row(int layer) const { return IsLayer(layer) ? _rows[static_cast<std::size_t>(layer)] : 0; }

  // Returns false for a layer out of range.
  bool Set(int a, int b, bool collide) {
    if (!IsLayer(a) || !IsLayer(b)) return false;
    auto& rowA = _rows[static_cast<std::size_t>(a)];
    auto& rowB = _rows[static_cast<std::size_t>(b)];
    rowA = collide ? (rowA | LayerBit(b)) : (rowA & ~LayerBit(b));
    rowB = collide ? (rowB | LayerBit(a)) : (rowB & ~LayerBit(a));
    return true;
  }

 private:
  std::array<std::uint32_t, kLayerCount> _rows{};
};

}  // namespace tamo::engine
