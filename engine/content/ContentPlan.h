#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/ComponentTypes.h"

namespace tamo::engine {

class Runtime;
struct ContentTemplate;

struct PlannedComponent {
  const ComponentType* type = nullptr;
  std::vector<FieldSetter> setters;  // in order; a later one overrides an earlier one
};

struct PlannedObject {
  std::string name;
  std::optional<std::string> tag;
  std::optional<int> layer;
  bool active = true;
  Vector3 position;
  Quaternion rotation;
  Vector3 scale = Vector3::One();
  int parent = -1;  // index in the plan; -1 for a root
  std::vector<PlannedComponent> components;
};

// A checked object tree, read from content and ready to build: objects in pre-order
// (parents before children), every field value and reference already validated, so
// building it cannot fail half-way.
struct ContentPlan {
  std::vector<PlannedObject> objects;
};

// Reads the object arrays of one content file into a plan. Template instances are copied
// in from their own (already checked) plans, which `templates` loads.
class PlanReader {
 public:
  using TemplateSource =
      std::function<const ContentTemplate*(const std::string& address, std::string& error)>;

  PlanReader(ParseContext& ctx, const ComponentTypes& types, TemplateSource templates)
      : _ctx(ctx), _types(types), _templates(std::move(templates)) {}

  bool ReadObject(const nlohmann::json& json, const std::string& path, int parent, ContentPlan& plan,
                  int depth = 0);
  // Points every reference of the file at its object; call once the whole file is read.
  bool ResolveRefs(const ContentPlan& plan);

 private:
  bool ReadPlacement(const nlohmann::json& json, const std::string& path, PlannedObject& object);
  bool ReadComponents(const nlohmann::json& json, const std::string& path, PlannedObject& object,
                      bool overrides);
  bool ReadFields(const nlohmann::json& json, const std::string& path, PlannedComponent& component,
                  bool checkRequired);
  bool ReadInstance(const nlohmann::json& json, const std::string& path, int parent, ContentPlan& plan);

  ParseContext& _ctx;
  const ComponentTypes& _types;
  TemplateSource _templates;
  std::map<std::string, int> _ids;
};

// Creates the plan's objects: roots under `parent` when given, else in `scene` (0: the
// active scene). Fields are stored once every object and component exists. The caller
// holds a construction open so that Awake sees the finished trees.
std::vector<SceneObject*> BuildPlan(Runtime& runtime, const ContentPlan& plan, SceneId scene,
                                    SceneObject* parent);

}  // namespace tamo::engine
