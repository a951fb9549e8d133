#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tamo::engine {

// Handle to an entity of one World: slot index plus generation. Index zero is null.
// Destroying an entity bumps its slot's generation, so every copy of the old id reads as
// not alive even after the slot is reused. Live entities never have generation zero;
// CommandBuffer uses that to mark its placeholders.
struct Entity {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  bool IsNull() const { return index == 0; }
  explicit operator bool() const { return !IsNull(); }
  std::uint64_t Packed() const { return (std::uint64_t{generation} << 32) | index; }
  static Entity FromPacked(std::uint64_t packed) {
    return {static_cast<std::uint32_t>(packed), static_cast<std::uint32_t>(packed >> 32)};
  }
  friend bool operator==(Entity, Entity) = default;
};

}  // namespace tamo::engine

template <>
struct std::hash<tamo::engine::Entity> {
  std::size_t operator()(tamo::engine::Entity e) const noexcept { return std::hash<std::uint64_t>{}(e.Packed()); }
};
