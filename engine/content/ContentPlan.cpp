/*
 * Reads JSON object trees into a flat ContentPlan and later builds scene objects from it.
 * ReadObject appends an object, or a copied template tree, and then recurses into its children,
 * while the ids and pending references of the file collect in _ids and the shared ParseContext.
 * ResolveRefs must run after the last ReadObject, since a reference may name an object that comes
 * later. BuildPlan then works in passes: objects first, components second, field values last.
 */
#include "engine/content/ContentPlan.h"

#include <algorithm>
#include <initializer_list>

#include "engine/content/ContentTemplate.h"
#include "engine/core/Runtime.h"

namespace tamo::engine {

namespace {
// The error text in ReadObject spells this number out, so change both together.
constexpr int kMaxDepth = 64;
// Layers 0 to 31 are accepted; the message in ReadPlacement repeats the upper end.
constexpr int kLayerCount = 32;

// Rejecting unknown keys makes a misspelt optional key an error instead of a silently ignored
// setting. The caller has to make sure that json is an object first.
bool CheckKeys(const nlohmann::json& json, const std::string& path, ParseContext& ctx,
               std::initializer_list<std::string_view> allowed) {
  for (const auto& [key, value] : json.items())
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
      return ctx.Fail(ChildPath(path, key), "unknown key '" + key + "'");
  return true;
}

// Used where an empty string would be meaningless, such as names, ids and type names. On failure
// `out` keeps its old value.
bool ReadString(const nlohmann::json& json, const std::string& path, ParseContext& ctx, std::string& out) {
  if (!json.is_string() || json.get_ref<const std::string&>().empty())
    return ctx.Fail(path, std::string("expected a non-empty string, got ") +
                              (json.is_string() ? "an empty one" : JsonKindName(json)));
  out = json.get<std::string>();
  return true;
}
}  // namespace

bool PlanReader::ReadObject(const nlohmann::json& json, const std::string& path, int parent,
                            ContentPlan& plan, int depth) {
  if (depth > kMaxDepth) return _ctx.Fail(path, "objects nested deeper than 64 levels");
  if (!json.is_object()) return _ctx.Fail(path, std::string("expected an object, got ") + JsonKindName(json));
  if (!CheckKeys(json, path, _ctx,
                 {"id", "name", "tag", "layer", "active", "position", "rotation", "scale", "components",
                  "children", "template"}))
    return false;

  // Taken before anything is appended, so it is the index of this object, or of the root of a
  // template instance. With 3 objects in the plan and a template of 4, the instance fills 3 to 6,
  // and the first child listed here lands at 7 with parent 3.
  const int index = static_cast<int>(plan.objects.size());
  if (json.contains("template")) {
    if (!ReadInstance(json, path, parent, plan)) return false;
  } else {
    auto name = json.find("name");
    if (name == json.end()) return _ctx.Fail(path, "missing required key 'name'");
    PlannedObject object;
    object.parent = parent;
    if (!ReadString(*name, ChildPath(path, "name"), _ctx, object.name)) return false;
    if (!ReadPlacement(json, path, object)) return false;
    if (auto it = json.find("components"); it != json.end())
      if (!ReadComponents(*it, ChildPath(path, "components"), object, false)) return false;
    plan.objects.push_back(std::move(object));
  }

  // An id on a template instance names the instance's root. The ids inside the template belong to
  // the reader of its own file and are not entered here, so two instances of one template do not
  // clash.
  if (auto it = json.find("id"); it != json.end()) {
    std::string id;
    std::string idPath = ChildPath(path, "id");
    if (!ReadString(*it, idPath, _ctx, id)) return false;
    if (!_ids.emplace(id, index).second) return _ctx.Fail(idPath, "duplicate id '" + id + "'");
  }

  // Children are appended after their parent, and for an instance after the whole copied tree.
  // That keeps each parent index lower than its children's, which BuildPlan depends on.
  if (auto it = json.find("children"); it != json.end()) {
    std::string childrenPath = ChildPath(path, "children");
    if (!it->is_array())
      return _ctx.Fail(childrenPath, std::string("expected an array, got ") + JsonKindName(*it));
    for (size_t i = 0; i < it->size(); ++i)
      if (!ReadObject((*it)[i], ChildPath(childrenPath, i), index, plan, depth + 1)) return false;
  }
  return true;
}

// Only the keys present change the object, so an instance keeps its template's values
// for the rest.
bool PlanReader::ReadPlacement(const nlohmann::json& json, const std::string& path, PlannedObject& object) {
  // Tag and layer are optionals: left empty, BuildPlan does not call the setter and the new object
  // keeps what the runtime gave it.
  if (auto it = json.find("tag"); it != json.end()) {
    std::string tag;
    if (!ReadString(*it, ChildPath(path, "tag"), _ctx, tag)) return false;
    object.tag = std::move(tag);
  }
  if (auto it = json.find("layer"); it != json.end()) {
    int layer = 0;
    std::string at = ChildPath(path, "layer");
    if (!IntCodec{}.Parse(*it, _ctx, at, layer)) return false;
    if (layer < 0 || layer >= kLayerCount) return _ctx.Fail(at, "layers run from 0 to 31");
    object.layer = layer;
  }
  // The codecs write straight into the object, so a missing key leaves the default (active, scale
  // one) or the template's value in place.
  if (auto it = json.find("active"); it != json.end())
    if (!BoolCodec{}.Parse(*it, _ctx, ChildPath(path, "active"), object.active)) return false;
  if (auto it = json.find("position"); it != json.end())
    if (!Vector3Codec{}.Parse(*it, _ctx, ChildPath(path, "position"), object.position)) return false;
  if (auto it = json.find("rotation"); it != json.end())
    if (!QuaternionCodec{}.Parse(*it, _ctx, ChildPath(path, "rotation"), object.rotation)) return false;
  if (auto it = json.find("scale"); it != json.end())
    if (!Vector3Codec{}.Parse(*it, _ctx, ChildPath(path, "scale"), object.scale)) return false;
  return true;
}

// `overrides`: the components of a template instance, whose fields go onto the
// template root's first component of the same type.
bool PlanReader::ReadComponents(const nlohmann::json& json, const std::string& path, PlannedObject& object,
                                bool overrides) {
  if (!json.is_array()) return _ctx.Fail(path, std::string("expected an array, got ") + JsonKindName(json));
  for (size_t i = 0; i < json.size(); ++i) {
    const nlohmann::json& entry = json[i];
    std::string at = ChildPath(path, i);
    if (!entry.is_object())
      return _ctx.Fail(at, std::string("expected an object, got ") + JsonKindName(entry));
    auto typeKey = entry.find("type");
    if (typeKey == entry.end()) return _ctx.Fail(at, "missing required key 'type'");
    std::string typeName;
    std::string typePath = ChildPath(at, "type");
    if (!ReadString(*typeKey, typePath, _ctx, typeName)) return false;
    const ComponentType* type = _types.Find(typeName);
    if (!type) return _ctx.Fail(typePath, "unknown component type '" + typeName + "'");
    // Two override entries of the same type both land on the first matching component, and the
    // later values win. An override cannot add a component, so a type that the root lacks is an
    // error.
    if (overrides) {
      auto target = std::find_if(object.components.begin(), object.components.end(),
                                 [&](const PlannedComponent& c) { return c.type == type; });
      if (target == object.components.end())
        return _ctx.Fail(typePath, "the template's root has no '" + typeName + "' component to override");
      if (!ReadFields(entry, at, *target, false)) return false;
    } else {
      PlannedComponent component;
      component.type = type;
      if (!ReadFields(entry, at, component, true)) return false;
      object.components.push_back(std::move(component));
    }
  }
  return true;
}

// Checks the values now and stores them as setters that BuildPlan applies later. For an override
// the setters go behind the template's own, so they are applied after them and win.
bool PlanReader::ReadFields(const nlohmann::json& json, const std::string& path, PlannedComponent& component,
                            bool checkRequired) {
  const ComponentType& type = *component.type;
  for (const auto& [key, value] : json.items()) {
    // ReadComponents has already used this key to find the component type.
    if (key == "type") continue;
    std::string at = ChildPath(path, key);
    const FieldInfo* field = type.FindField(key);
    if (!field) return _ctx.Fail(at, "unknown field '" + key + "' of component type '" + type.Name() + "'");
    FieldSetter setter;
    if (!field->parse(value, _ctx, at, setter)) return false;
    component.setters.push_back(std::move(setter));
  }
  // Overrides skip this check because the template had to supply the required fields when its own
  // file was read.
  if (checkRequired)
    for (const FieldInfo& field : type.Fields())
      if (field.required && !json.contains(field.name))
        return _ctx.Fail(
            path, "missing required field '" + field.name + "' of component type '" + type.Name() + "'");
  return true;
}

// The template's checked tree is copied in; its references stay inside the copy (their
// nodes shift with it), while the instance's own overrides refer into this file.
bool PlanReader::ReadInstance(const nlohmann::json& json, const std::string& path, int parent,
                              ContentPlan& plan) {
  std::string address;
  std::string at = ChildPath(path, "template");
  // ReadObject calls this only when the key is present, so the iterator can be dereferenced
  // without a check.
  if (!ReadString(*json.find("template"), at, _ctx, address)) return false;
  std::string error;
  const ContentTemplate* source = _templates(address, error);
  if (!source) return _ctx.Fail(at, error);

  // Everything copied moves up by this amount. With offset 5, a template object whose parent is 2
  // gets parent 7, while the template's root (-1) goes under the instance's parent.
  const int offset = static_cast<int>(plan.objects.size());
  for (const PlannedObject& original : source->plan.objects) {
    PlannedObject copy = original;
    copy.parent = original.parent < 0 ? parent : original.parent + offset;
    // The base is added to, not set, because a template may itself contain instances: one copied
    // in at 3, inside a template copied in at 5, gains 8 in total. The overrides are read after
    // this loop, so their setters are not shifted.
    for (PlannedComponent& component : copy.components)
      for (FieldSetter& setter : component.setters) setter.base += offset;
    plan.objects.push_back(std::move(copy));
  }
  // The reference stays valid because nothing below appends to plan.objects. The name is optional
  // here, unlike for a plain object, since the template already has one.
  PlannedObject& root = plan.objects[static_cast<size_t>(offset)];
  if (auto it = json.find("name"); it != json.end())
    if (!ReadString(*it, ChildPath(path, "name"), _ctx, root.name)) return false;
  if (!ReadPlacement(json, path, root)) return false;
  if (auto it = json.find("components"); it != json.end())
    if (!ReadComponents(*it, ChildPath(path, "components"), root, true)) return false;
  return true;
}

// Needs the plan that this reader filled, as _ids holds indices into it. It stops at the first bad
// reference and then leaves the pending list as it is.
bool PlanReader::ResolveRefs(const ContentPlan& plan) {
  for (ParseContext::PendingRef& ref : _ctx.PendingRefs()) {
    auto it = _ids.find(ref.id);
    if (it == _ids.end()) return _ctx.Fail(ref.path, "no object with id '" + ref.id + "' in this file");
    const PlannedObject& target = plan.objects[static_cast<size_t>(it->second)];
    // Without a test the field wants the object itself, so finding the id is enough. Otherwise a
    // component of the wanted type must be planned on the target, including those copied from a
    // template.
    if (ref.test) {
      bool found =
          std::any_of(target.components.begin(), target.components.end(),
                      [&](const PlannedComponent& c) { return c.type->Is(ref.test, ref.componentType); });
      if (!found)
        return _ctx.Fail(ref.path,
                         "object '" + ref.id + "' has no " + _types.NameOf(ref.componentType) + " component");
    }
    // The index counts within this file's plan; when the plan is copied into another, the setter's
    // base makes up the difference.
    ref.slot->node = it->second;
  }
  _ctx.PendingRefs().clear();
  return true;
}

// The result runs parallel to plan.objects: built[i] is the object made from plan.objects[i].
std::vector<SceneObject*> BuildPlan(Runtime& runtime, const ContentPlan& plan, SceneId scene,
                                    SceneObject* parent) {
  std::vector<SceneObject*> built;
  built.reserve(plan.objects.size());
  for (const PlannedObject& planned : plan.objects) {
    SceneObject* object = nullptr;
    // A planned parent was built in an earlier round, so its entry in `built` exists. Only roots
    // fall through to the given parent, then to the scene, then to the active scene.
    if (planned.parent >= 0)
      object = runtime.CreateObject(planned.name, built[static_cast<size_t>(planned.parent)]);
    else if (parent)
      object = runtime.CreateObject(planned.name, parent);
    else if (scene != 0)
      object = runtime.CreateObjectInScene(planned.name, scene);
    else
      object = runtime.CreateObject(planned.name);
    if (planned.tag) object->SetTag(*planned.tag);
    if (planned.layer) object->SetLayer(*planned.layer);
    Transform& transform = object->GetTransform();
    transform.SetLocalPosition(planned.position);
    transform.SetLocalRotation(planned.rotation);
    transform.SetLocalScale(planned.scale);
    // Before any component exists, so no hook can run early.
    if (!planned.active) object->SetActive(false);
    built.push_back(object);
  }
  // Every component exists before any field is stored, so references can reach them.
  std::vector<std::vector<Component*>> components(plan.objects.size());
  // components[i][j] mirrors plan.objects[i].components[j]; the loop below pairs setters with
  // components by these two indices.
  for (size_t i = 0; i < plan.objects.size(); ++i)
    for (const PlannedComponent& planned : plan.objects[i].components)
      components[i].push_back(planned.type->AddTo(*built[i]));
  // Setters run in the order they were read, which is how an instance's override replaces the
  // template's value for the same field.
  for (size_t i = 0; i < plan.objects.size(); ++i)
    for (size_t j = 0; j < components[i].size(); ++j)
      for (const FieldSetter& setter : plan.objects[i].components[j].setters)
        setter.apply(*components[i][j], BuildView{built, setter.base});
  return built;
}

}  // namespace tamo::engine
