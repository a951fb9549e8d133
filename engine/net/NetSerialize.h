#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetStream.h"
#include "engine/scene/SceneObject.h"

namespace tamo::engine {

// Longest text a replicated variable or a networked method argument may carry.
inline constexpr std::size_t kMaxNetString = 4096;

// The wire form of each value type a replicated variable or a method argument may have.
// One function per type serves both directions (S is NetWriter or NetReader).
template <class S>
bool SerializeValue(S& s, bool& value) {
  return s.Bool(value);
}
template <class S>
bool SerializeValue(S& s, std::int32_t& value) {
  return s.PackedSigned(value);
}
template <class S>
bool SerializeValue(S& s, std::uint32_t& value) {
  return s.Packed(value);
}
template <class S>
bool SerializeValue(S& s, std::uint64_t& value) {
  return s.Packed(value);
}
template <class S>
bool SerializeValue(S& s, float& value) {
  return s.Float(value);
}
template <class S>
bool SerializeValue(S& s, double& value) {
  return s.Double(value);
}
template <class S>
bool SerializeValue(S& s, std::string& value) {
  return s.String(value, kMaxNetString);
}
template <class S>
bool SerializeValue(S& s, Vector2& value) {
  return s.Float(value.x) && s.Float(value.y);
}
template <class S>
bool SerializeValue(S& s, Vector3& value) {
  return s.Float(value.x) && s.Float(value.y) && s.Float(value.z);
}
template <class S>
bool SerializeValue(S& s, Quaternion& value) {
  return s.Float(value.x) && s.Float(value.y) && s.Float(value.z) && s.Float(value.w);
}
// Enumerations travel as packed signed ints of their value. A received value the
// enumeration's underlying type cannot hold is refused rather than cast; give plain enums
// (whose valid values are fewer) a NetRange on their replicated variables.
template <class S, class E>
requires std::is_enum_v<E>
bool SerializeValue(S& s, E& value) {
  using Underlying = std::underlying_type_t<E>;
  std::int32_t raw = static_cast<std::int32_t>(value);
  if (!s.PackedSigned(raw)) return false;
  if constexpr (S::IsReading) {
    if (!std::in_range<Underlying>(raw)) return s.Fail("enumeration value out of range");
    value = static_cast<E>(static_cast<Underlying>(raw));
  }
  return true;
}

// A reference to a networked object travels as the object's network id; on the receiving
// device it reads as that device's copy, or missing when the device does not have it.
std::uint32_t NetIdOfObject(const SceneObject* object);
SceneObject* FindNetObject(Runtime* runtime, std::uint32_t netId);

template <class S, class T>
bool SerializeValue(S& s, Ref<T>& value) {
  std::uint32_t netId = 0;
  if constexpr (S::IsWriting) {
    if (T* target = value.Get()) {
      if constexpr (std::is_same_v<T, SceneObject>)
        netId = NetIdOfObject(target);
      else
        netId = NetIdOfObject(&target->Owner());
    }
  }
  if (!s.Packed(netId)) return false;
  if constexpr (S::IsReading) {
    SceneObject* object = netId ? FindNetObject(s.GetRuntime(), netId) : nullptr;
    if constexpr (std::is_same_v<T, SceneObject>)
      value = Ref<T>(object);
    else
      value = Ref<T>(object ? object->GetComponent<T>() : nullptr);
  }
  return true;
}

// Whether a type has a wire form.
template <class T>
concept NetValue = requires(NetWriter& w, NetReader& r, T& v) {
  { SerializeValue(w, v) } -> std::same_as<bool>;
  { SerializeValue(r, v) } -> std::same_as<bool>;
};

}  // namespace tamo::engine
