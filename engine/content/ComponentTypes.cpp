/*
 * Keeps the table of component types by name, each with the fields content may set on it. Claim
 * gives registration an entry to fill, Find and FindField look up names, and Is answers whether a
 * type suits a reference. Entries are held by pointer, so references to them stay valid as the
 * table grows.
 */
#include "engine/content/ComponentTypes.h"

#include <boost/core/demangle.hpp>

#include "engine/core/LogSink.h"

namespace tamo::engine {

const FieldInfo* ComponentType::FindField(std::string_view name) const {
  for (const FieldInfo& field : _fields)
    if (field.name == name) return &field;
  return nullptr;
}

void ComponentType::SetField(FieldInfo field) {
  for (FieldInfo& existing : _fields)
    if (existing.name == field.name) {
      existing = std::move(field);
      return;
    }
  _fields.push_back(std::move(field));
}

// Reference targets are checked before anything is built, so the test runs on a detached
// sample of the type, once per wanted type.
bool ComponentType::Is(ComponentTest test, std::type_index wanted) const {
  if (wanted == _type) return true;
  // Results are cached by wanted type alone, so callers must pass the same test for the same type.
  auto it = _is.find(wanted);
  if (it != _is.end()) return it->second;
  bool is = false;
  if (_make) {
    std::unique_ptr<Component> sample = _make();
    is = test(*sample);
  }
  _is.emplace(wanted, is);
  return is;
}

const ComponentType* ComponentTypes::Find(std::string_view name) const {
  auto it = _types.find(name);
  return it == _types.end() ? nullptr : it->second.get();
}

std::string ComponentTypes::NameOf(std::type_index type) const {
  // A type registered under two names gives the one that sorts first.
  for (const auto& [name, entry] : _types)
    if (entry->Type() == type) return name;
  return boost::core::demangle(type.name());
}

ComponentType& ComponentTypes::Claim(std::string name, std::type_index type) {
  auto it = _types.find(name);
  if (it == _types.end()) {
    auto entry = std::make_unique<ComponentType>(name, type);
    // Taken before the entry's pointer moves into the map; the object itself stays put.
    ComponentType& claimed = *entry;
    _types.emplace(std::move(name), std::move(entry));
    return claimed;
  }
  if (it->second->Type() == type) return *it->second;
  _log.Write(LogType::Error, "component type name '" + name + "' is already registered for " +
                                 boost::core::demangle(it->second->Type().name()) + "; " +
                                 boost::core::demangle(type.name()) + " is not registered");
  // Register still needs an entry to fill, so a refused one is kept here, where Find does not
  // look.
  _refused.push_back(std::make_unique<ComponentType>(name, type));
  return *_refused.back();
}

}  // namespace tamo::engine
