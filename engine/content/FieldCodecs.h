/*
 * Turns authored JSON into typed field values in two steps. Parse checks the JSON and keeps an
 * intermediate form; Make later turns that form into the final value against a BuildView, when
 * there are scene objects to point at. For plain and enum kinds both forms are the same type, so
 * Make just hands the value on, while references keep a slot in between and lists pass both steps
 * to an inner codec. CodecFor picks the codec from a field's C++ type, recursing through vectors,
 * and PlainField tells whether a type has one.
 */
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/content/ContentParse.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/scene/SceneObject.h"

namespace tamo::engine {

// The objects built from one plan; `base` shifts the nodes of a template copied into a
// larger plan.
struct BuildView {
  // Held by reference, so a view must not outlive the vector it was made from.
  const std::vector<SceneObject*>& objects;
  int base = 0;
  // With base 10, node 3 reads objects[13]. A negative node or an index past the end gives null,
  // which RefCodec::Make turns into an empty reference.
  SceneObject* At(int node) const {
    if (node < 0) return nullptr;
    size_t at = static_cast<size_t>(base + node);
    return at < objects.size() ? objects[at] : nullptr;
  }
};

// A codec reads one field kind from JSON (Parse: check and keep the authored value) and
// makes the field's value once the objects exist (Make: references need them).
template <class T>
struct PlainCodec {
  using Value = T;
  using Parsed = T;
  bool Parse(const nlohmann::json& json, ParseContext& ctx, const std::string& path, Parsed& out) const;
  Value Make(const Parsed& parsed, const BuildView&) const { return parsed; }
};

// Parse is defined for these kinds only.
using BoolCodec = PlainCodec<bool>;
using IntCodec = PlainCodec<int>;
using FloatCodec = PlainCodec<float>;
using DoubleCodec = PlainCodec<double>;
using StringCodec = PlainCodec<std::string>;
using Vector2Codec = PlainCodec<Vector2>;
using Vector3Codec = PlainCodec<Vector3>;
using QuaternionCodec = PlainCodec<Quaternion>;  // Euler degrees [x, y, z]
using ColorCodec = PlainCodec<Color>;            // [r, g, b(, a)] in 0..1 or "#RRGGBB(AA)"
using AssetRefCodec = PlainCodec<AssetRef>;      // {"asset": "templates/Bullet"} or null
// The specializations are declared here so that users of this header link to their definitions;
// the primary template's Parse has no body to instantiate.
template <>
bool PlainCodec<bool>::Parse(const nlohmann::json&, ParseContext&, const std::string&, bool&) const;
template <>
bool PlainCodec<int>::Parse(const nlohmann::json&, ParseContext&, const std::string&, int&) const;
template <>
bool PlainCodec<float>::Parse(const nlohmann::json&, ParseContext&, const std::string&, float&) const;
template <>
bool PlainCodec<double>::Parse(const nlohmann::json&, ParseContext&, const std::string&, double&) const;
template <>
bool PlainCodec<std::string>::Parse(const nlohmann::json&, ParseContext&, const std::string&,
                                    std::string&) const;
template <>
bool PlainCodec<Vector2>::Parse(const nlohmann::json&, ParseContext&, const std::string&, Vector2&) const;
template <>
bool PlainCodec<Vector3>::Parse(const nlohmann::json&, ParseContext&, const std::string&, Vector3&) const;
template <>
bool PlainCodec<Quaternion>::Parse(const nlohmann::json&, ParseContext&, const std::string&,
                                   Quaternion&) const;
template <>
bool PlainCodec<Color>::Parse(const nlohmann::json&, ParseContext&, const std::string&, Color&) const;
template <>
bool PlainCodec<AssetRef>::Parse(const nlohmann::json&, ParseContext&, const std::string&, AssetRef&) const;

// {"ref": "id"} or null; the id is resolved after the whole file has been read.
bool ParseRefId(const nlohmann::json& json, ParseContext& ctx, const std::string& path, std::string& id,
                bool& isNull);

template <class C>
struct RefCodec {
  using Value = Ref<C>;
  using Parsed = std::shared_ptr<RefSlot>;  // null for an authored null
  // An authored null returns true and leaves `out` as it was, so the caller must pass in an empty
  // slot.
  bool Parse(const nlohmann::json& json, ParseContext& ctx, const std::string& path, Parsed& out) const {
    std::string id;
    bool isNull = false;
    if (!ParseRefId(json, ctx, path, id, isNull)) return false;
    if (isNull) return true;
    // Any scene object will do here, so there is no component test to pass, and void stands in for
    // the component type.
    if constexpr (std::is_same_v<C, SceneObject>) {
      out = ctx.AddRef(std::move(id), path, nullptr, std::type_index(typeid(void)));
    } else {
      // dynamic_cast lets a component of a class derived from C pass as well as C itself.
      ComponentTest test = [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; };
      out = ctx.AddRef(std::move(id), path, test, std::type_index(typeid(C)));
    }
    return true;
  }
  // Reads the node number from the slot, so it must run after references are resolved. A null slot
  // or a node the view cannot place gives an empty Ref, not an error.
  Value Make(const Parsed& parsed, const BuildView& view) const {
    if (!parsed) return {};
    SceneObject* object = view.At(parsed->node);
    if (!object) return {};
    if constexpr (std::is_same_v<C, SceneObject>)
      return Ref<SceneObject>(object);
    else
      return Ref<C>(object->GetComponent<C>());
  }
};

// An enum authored by name, with the name table given at registration.
template <class E>
struct EnumCodec {
  using Value = E;
  using Parsed = E;
  // Searched in order with an exact, case-sensitive match, so the first of two equal names wins.
  std::vector<std::pair<std::string, E>> names;

  bool Parse(const nlohmann::json& json, ParseContext& ctx, const std::string& path, Parsed& out) const {
    if (json.is_string()) {
      const auto& text = json.get_ref<const std::string&>();
      for (const auto& [name, value] : names)
        if (name == text) {
          out = value;
          return true;
        }
      return ctx.Fail(path, "unknown value '" + text + "', expected one of " + NameList());
    }
    return ctx.Fail(path, std::string("expected one of ") + NameList() + ", got " + JsonKindName(json));
  }
  Value Make(const Parsed& parsed, const BuildView&) const { return parsed; }

 private:
  std::string NameList() const {
    std::string list;
    // The separator is added only once the list has text: names A and B give "A, B", with no
    // trailing comma.
    for (const auto& entry : names) list += (list.empty() ? "" : ", ") + entry.first;
    return list;
  }
};

template <class Inner>
struct VectorCodec {
  using Value = std::vector<typename Inner::Value>;
  using Parsed = std::vector<typename Inner::Parsed>;
  Inner inner;

  // Stops at the first bad element. If element 2 fails, `out` is left holding elements 0 and 1, so
  // a caller must not use it after false.
  bool Parse(const nlohmann::json& json, ParseContext& ctx, const std::string& path, Parsed& out) const {
    if (!json.is_array()) return ctx.Fail(path, std::string("expected an array, got ") + JsonKindName(json));
    out.clear();
    out.reserve(json.size());
    for (size_t i = 0; i < json.size(); ++i) {
      // Value-initialized because RefCodec::Parse does not write the item for an authored null;
      // the empty slot made here is then what gets stored.
      typename Inner::Parsed item{};
      if (!inner.Parse(json[i], ctx, ChildPath(path, i), item)) return false;
      out.push_back(std::move(item));
    }
    return true;
  }
  Value Make(const Parsed& parsed, const BuildView& view) const {
    Value made;
    made.reserve(parsed.size());
    // Each parsed item yields one value in the same order. A null reference stays in the list as
    // an empty Ref, so indexes match the authored array.
    for (const auto& item : parsed) made.push_back(inner.Make(item, view));
    return made;
  }
};

// The codec of each field type that needs no extra table.
template <class V>
struct CodecFor;
template <>
struct CodecFor<bool> {
  using Type = BoolCodec;
};
template <>
struct CodecFor<int> {
  using Type = IntCodec;
};
template <>
struct CodecFor<float> {
  using Type = FloatCodec;
};
template <>
struct CodecFor<double> {
  using Type = DoubleCodec;
};
template <>
struct CodecFor<std::string> {
  using Type = StringCodec;
};
template <>
struct CodecFor<Vector2> {
  using Type = Vector2Codec;
};
template <>
struct CodecFor<Vector3> {
  using Type = Vector3Codec;
};
template <>
struct CodecFor<Quaternion> {
  using Type = QuaternionCodec;
};
template <>
struct CodecFor<Color> {
  using Type = ColorCodec;
};
template <>
struct CodecFor<AssetRef> {
  using Type = AssetRefCodec;
};
template <class C>
struct CodecFor<Ref<C>> {
  using Type = RefCodec<C>;
};
// Applies itself to the element type: a vector of vectors of int gets
// VectorCodec<VectorCodec<IntCodec>>.
template <class X>
struct CodecFor<std::vector<X>> {
  using Type = VectorCodec<typename CodecFor<X>::Type>;
};

// False for a type such as an enum, for which CodecFor is declared but not defined: EnumCodec
// needs a name table, so the type alone cannot select it.
template <class V>
concept PlainField = requires {
  typename CodecFor<V>::Type;
};

}  // namespace tamo::engine
