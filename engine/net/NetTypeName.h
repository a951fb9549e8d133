/*
 * Builds readable signature text from C++ types at compile-time-chosen branches: NetTypeList joins
 * the names that NetTypeName gives for each parameter.
 */
#pragma once

#include <boost/core/demangle.hpp>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/net/NetSerialize.h"

namespace tamo::engine {

// The names the usual argument types go by in signatures; anything else is demangled.
template <class T>
std::string NetTypeName() {
  using U = std::remove_cvref_t<T>;
  // References and const are stripped first, so const std::string& and std::string both give
  // "string". Demangled names for other types depend on the compiler, so their spelling can differ
  // between builds.
  if constexpr (std::is_void_v<U>)
    return "void";
  else if constexpr (std::is_same_v<U, bool>)
    return "bool";
  else if constexpr (std::is_same_v<U, std::int32_t>)
    return "int";
  else if constexpr (std::is_same_v<U, std::uint32_t>)
    return "uint";
  else if constexpr (std::is_same_v<U, std::uint64_t>)
    return "ulong";
  else if constexpr (std::is_same_v<U, float>)
    return "float";
  else if constexpr (std::is_same_v<U, double>)
    return "double";
  else if constexpr (std::is_same_v<U, std::string>)
    return "string";
  else if constexpr (std::is_same_v<U, Vector2>)
    return "Vector2";
  else if constexpr (std::is_same_v<U, Vector3>)
    return "Vector3";
  else if constexpr (std::is_same_v<U, Quaternion>)
    return "Quaternion";
  else
    return boost::core::demangle(typeid(U).name());
}

// "Type1, Type2" for a parameter list.
template <class... Args>
std::string NetTypeList() {
  // The fold runs left to right, and the separator is skipped while the list is empty:
  // <std::int32_t, const std::string&> gives "int, string", and no arguments give an empty string.
  std::string list;
  ((list += (list.empty() ? "" : ", ") + NetTypeName<Args>()), ...);
  return list;
}

}  // namespace tamo::engine
