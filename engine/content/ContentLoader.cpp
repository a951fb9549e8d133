/*
 * Turns checked JSON into live objects, and serves records and raw bytes. A scene goes from its
 * address through ReadJson to a parsed document, which a PlanReader turns into a ContentPlan; only
 * a complete plan reaches BuildPlan, between BeginConstruction and EndConstruction. Instantiate
 * joins at that last step with the plan of a loaded template. The quiet loads hand their message
 * back, while LoadRecord and LoadBytes pass it to Report.
 */
#include "engine/content/ContentLoader.h"

#include "engine/core/Runtime.h"

namespace tamo::engine {

ContentLoader::ContentLoader(Runtime& runtime) : _runtime(runtime), _types(runtime.Log()) {}

ContentLoader::~ContentLoader() = default;

const std::filesystem::path& ContentLoader::Root() const { return _runtime.Config().contentRoot; }

bool ContentLoader::Exists(std::string_view address) const {
  return ResolveAddress(Root(), address).has_value();
}

void ContentLoader::Report(const std::string& error) {
  _lastError = error;
  _runtime.Log().Write(LogType::Error, error);
}

ParseContext ContentLoader::MakeContext(const std::string& relative) const {
  return ParseContext(relative, [this](std::string_view address, std::string& reason) {
    // Exists alone would also reject a bad address, but checking validity first gives the error
    // its exact reason. The lambda holds `this`, so a context must not be used after the loader is
    // gone.
    std::string why;
    if (!IsValidAddress(address, &why)) {
      reason = "bad address '" + std::string(address) + "': " + why;
      return false;
    }
    if (!Exists(address)) {
      reason = "asset '" + std::string(address) + "' not found";
      return false;
    }
    return true;
  });
}

PlanReader ContentLoader::MakeReader(ParseContext& ctx) {
  // A nested template comes through the quiet load, so its error is handed to the reader instead
  // of being reported here.
  return PlanReader(ctx, _types, [this](const std::string& address, std::string& error) {
    return LoadTemplateQuiet(address, error);
  });
}

// `what` names the kind of content in the not-found message ("scene", "record", ...).
bool ContentLoader::ReadJson(const std::string& address, const char* what,
                             std::optional<nlohmann::json>& json, std::string& relative,
                             std::string& error) const {
  std::string why;
  if (!IsValidAddress(address, &why)) {
    error = "bad address '" + address + "': " + why;
    return false;
  }
  auto file = ResolveAddress(Root(), address);
  // A file that isn't JSON counts as not found: "sounds/shot.wav" fails here but loads through
  // LoadBytes.
  if (!file || !file->isJson) {
    error = std::string(what) + " '" + address + "' not found";
    return false;
  }
  relative = file->relative;
  std::string text;
  if (!ReadContentFile(file->file, relative, text, error)) return false;
  json = ParseContentJson(text, relative, error);
  return json.has_value();
}

bool ContentLoader::SceneExists(const std::string& name) const {
  auto file = ResolveAddress(Root(), "scenes/" + name);
  return file && file->isJson;
}

bool ContentLoader::BuildScene(const std::string& name, SceneId scene, std::string& error) {
  std::optional<nlohmann::json> json;
  std::string relative;
  // Gives the message with the bare scene name, where ReadJson would say "scene 'scenes/x' not
  // found". An invalid name skips this, so that ReadJson can report the bad address.
  if (IsValidAddress("scenes/" + name) && !SceneExists(name)) {
    error = "scene '" + name + "' not found";
    return false;
  }
  if (!ReadJson("scenes/" + name, "scene", json, relative, error)) return false;
  ParseContext ctx = MakeContext(relative);
  PlanReader reader = MakeReader(ctx);
  ContentPlan plan;
  // The lambda lets each failed check leave at once with its message in `ctx`. No object of the
  // scene exists yet, so there is nothing to undo.
  bool ok = [&] {
    if (!json->is_object())
      return ctx.Fail("", std::string("expected an object, got ") + JsonKindName(*json));
    for (const auto& [key, value] : json->items())
      if (key != "objects") return ctx.Fail(ChildPath("", key), "unknown key '" + key + "'");
    auto objects = json->find("objects");
    if (objects == json->end()) return ctx.Fail("", "missing required key 'objects'");
    if (!objects->is_array())
      return ctx.Fail("/objects", std::string("expected an array, got ") + JsonKindName(*objects));
    for (size_t i = 0; i < objects->size(); ++i)
      if (!reader.ReadObject((*objects)[i], ChildPath("/objects", i), -1, plan)) return false;
    // References wait until the plan holds every object, including those later in the file.
    return reader.ResolveRefs(plan);
  }();
  if (!ok) {
    error = ctx.Error();
    _lastError = error;
    return false;
  }
  _runtime.BeginConstruction();
  BuildPlan(_runtime, plan, scene, nullptr);
  _runtime.EndConstruction();
  return true;
}

SceneObject* ContentLoader::Instantiate(const std::string& address, SceneObject* parent,
                                        std::optional<Vector3> position, std::optional<Quaternion> rotation) {
  const ContentTemplate* source = LoadTemplate(address);
  return source ? Instantiate(*source, parent, position, rotation) : nullptr;
}

SceneObject* ContentLoader::Instantiate(const ContentTemplate& source, SceneObject* parent,
                                        std::optional<Vector3> position, std::optional<Quaternion> rotation) {
  // A parent must belong to this runtime and not be under destruction; null is allowed and skips
  // the test.
  if (parent && (parent->Registry() != &_runtime.Objects() || parent->IsDestroying())) {
    Report("cannot instantiate '" + source.address + "' under an object that is gone or of another runtime");
    return nullptr;
  }
  _runtime.BeginConstruction();
  std::vector<SceneObject*> built = BuildPlan(_runtime, source.plan, 0, parent);
  // The first object built is taken as the root, so a template's plan must yield at least one.
  SceneObject* root = built.front();
  // Placed before the construction ends, so it does not end with the root still at the template's
  // own position.
  if (position) root->GetTransform().SetPosition(*position);
  if (rotation) root->GetTransform().SetRotation(*rotation);
  _runtime.EndConstruction();
  return root;
}

const nlohmann::json* ContentLoader::LoadRecord(const std::string& address) {
  std::string error;
  const nlohmann::json* record = LoadRecordQuiet(address, error);
  if (!record) Report(error);
  return record;
}

const nlohmann::json* ContentLoader::LoadRecordQuiet(const std::string& address, std::string& error) {
  // A hit skips the disk, so later changes to the file aren't seen. Failures are not stored, and
  // the next call tries again.
  if (auto it = _records.find(address); it != _records.end()) return &it->second;
  std::optional<nlohmann::json> json;
  std::string relative;
  if (!ReadJson(address, "record", json, relative, error)) return nullptr;
  return &_records.emplace(address, std::move(*json)).first->second;
}

bool ContentLoader::LoadBytes(const std::string& address, std::vector<std::uint8_t>& bytes) {
  std::string error;
  if (LoadBytesQuiet(address, bytes, error)) return true;
  Report(error);
  return false;
}

bool ContentLoader::LoadBytesQuiet(const std::string& address, std::vector<std::uint8_t>& bytes,
                                   std::string& error) {
  std::string why;
  if (!IsValidAddress(address, &why)) {
    error = "bad address '" + address + "': " + why;
    return false;
  }
  auto file = ResolveAddress(Root(), address);
  if (!file) {
    error = "asset '" + address + "' not found";
    return false;
  }
  std::string text;
  if (!ReadContentFile(file->file, file->relative, text, error)) return false;
  // Reached only on success, so a failed load leaves the caller's vector as it was. Nothing is
  // cached: each call reads the file again.
  bytes.assign(text.begin(), text.end());
  return true;
}

}  // namespace tamo::engine
