#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/content/FieldCodecs.h"

namespace tamo::engine {

class LogSink;

// One authored field value, ready to be stored once the objects of the file exist.
struct FieldSetter {
  std::function<void(Component&, const BuildView&)> apply;
  int base = 0;  // node offset of the plan the value was read in
};

struct FieldInfo {
  std::string name;
  bool required = false;
  std::function<bool(const nlohmann::json&, ParseContext&, const std::string& path, FieldSetter& out)> parse;
};

// A component type content can name: how to add it to an object and its authored fields.
class ComponentType {
 public:
  ComponentType(std::string name, std::type_index type) : _name(std::move(name)), _type(type) {}

  const std::string& Name() const { return _name; }
  std::type_index Type() const { return _type; }
  const std::vector<FieldInfo>& Fields() const { return _fields; }
  const FieldInfo* FindField(std::string_view name) const;
  Component* AddTo(SceneObject& object) const { return _add(object); }
  // Whether components of this type pass `test` (a reference field's wanted type).
  bool Is(ComponentTest test, std::type_index wanted) const;

 private:
  template <class T>
  friend class TypeBuilder;
  friend class ComponentTypes;
  void SetField(FieldInfo field);

  std::string _name;
  std::type_index _type;
  std::vector<FieldInfo> _fields;
  std::function<Component*(SceneObject&)> _add;
  std::function<std::unique_ptr<Component>()> _make;  // a detached sample, for type tests
  mutable std::map<std::type_index, bool> _is;
};

// Declares the authored fields of one registered type:
//   types.Register<Mover>("Mover").Field("speed", &Mover::speed).Required();
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& type) : _type(type) {}

  template <class V, class Owner>
  requires PlainField<V> && std::is_base_of_v<Owner, T> TypeBuilder& Field(std::string name,
                                                                           V Owner::*member) {
    return Add<typename CodecFor<V>::Type>(std::move(name), member, {});
  }
  template <class E, class Owner>
  requires std::is_enum_v<E> && std::is_base_of_v<Owner, T> TypeBuilder& Field(
      std::string name, E Owner::*member, std::vector<std::pair<std::string, E>> names) {
    return Add<EnumCodec<E>>(std::move(name), member, EnumCodec<E>{std::move(names)});
  }
  template <class E, class Owner>
  requires std::is_enum_v<E> && std::is_base_of_v<Owner, T> TypeBuilder& Field(
      std::string name, std::vector<E> Owner::*member, std::vector<std::pair<std::string, E>> names) {
    return Add<VectorCodec<EnumCodec<E>>>(std::move(name), member, {EnumCodec<E>{std::move(names)}});
  }
  // The field added last must be authored on every component of this type.
  TypeBuilder& Required() {
    if (!_type._fields.empty()) _type._fields.back().required = true;
    return *this;
  }

 private:
  template <class Codec, class V, class Owner>
  TypeBuilder& Add(std::string name, V Owner::*member, Codec codec) {
    FieldInfo field;
    field.name = std::move(name);
    field.parse = [codec = std::move(codec), member](const nlohmann::json& json, ParseContext& ctx,
                                                     const std::string& path, FieldSetter& out) {
      typename Codec::Parsed parsed{};
      if (!codec.Parse(json, ctx, path, parsed)) return false;
      out.apply = [codec, member, parsed = std::move(parsed)](Component& component, const BuildView& view) {
        static_cast<T&>(component).*member = codec.Make(parsed, view);
      };
      return true;
    };
    _type.SetField(std::move(field));
    return *this;
  }

  ComponentType& _type;
};

// The component types of one runtime that content files may name.
class ComponentTypes {
 public:
  explicit ComponentTypes(LogSink& log) : _log(log) {}

  // Registering a name again for the same type adds to its fields; a name already taken
  // by another type is refused (logged) and the fields go nowhere.
  template <class T>
  requires std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> TypeBuilder<T> Register(
      std::string name) {
    ComponentType& type = Claim(std::move(name), std::type_index(typeid(T)));
    type._add = [](SceneObject& object) -> Component* { return object.AddComponent<T>(); };
    type._make = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    return TypeBuilder<T>(type);
  }

  const ComponentType* Find(std::string_view name) const;
  // The registered name of a C++ type, or its demangled name when it has none.
  std::string NameOf(std::type_index type) const;

 private:
  ComponentType& Claim(std::string name, std::type_index type);

  LogSink& _log;
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> _types;
  std::vector<std::unique_ptr<ComponentType>> _refused;
};

}  // namespace tamo::engine
