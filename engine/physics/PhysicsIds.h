#pragma once

#include <compare>
#include <cstdint>
#include <functional>

namespace tamo::engine {

// Names a body or collider of one PhysicsWorld across frames. A slot's generation moves on
// when its occupant is destroyed, so an old id reads as missing instead of naming whatever
// took the slot later. The zero id names nothing.
template <typename Tag>
struct PhysicsId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // live slots have a generation of at least 1

  constexpr bool IsNull() const { return generation == 0; }
  constexpr explicit operator bool() const { return generation != 0; }
  // Both halves in one number: for maps, sorting and logs.
  constexpr std::uint64_t Value() const { return (std::uint64_t{generation} << 32) | index; }
  static constexpr PhysicsId FromValue(std::uint64_t value) {
    return {static_cast<std::uint32_t>(value & 0xFFFFFFFFu), static_cast<std::uint32_t>(value >> 32)};
  }

  friend constexpr bool operator==(PhysicsId, PhysicsId) = default;
  friend constexpr auto operator<=>(PhysicsId a, PhysicsId b) { return a.Value() <=> b.Value(); }
};

using BodyId = PhysicsId<struct BodyIdTag>;
using ColliderId = PhysicsId<struct ColliderIdTag>;
using ProjectileId = PhysicsId<struct ProjectileIdTag>;  // see Projectiles.h

}  // namespace tamo::engine

template <typename Tag>
struct std::hash<tamo::engine::PhysicsId<Tag>> {
  std::size_t operator()(tamo::engine::PhysicsId<Tag> id) const noexcept {
    return std::hash<std::uint64_t>{}(id.Value());
  }
};
