#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/ComponentTypes.h"
#include "engine/content/ContentAddress.h"
#include "engine/content/ContentTemplate.h"
#include "engine/scene/SceneManager.h"

namespace tamo::engine {

class Runtime;

// Builds scenes and templates of one runtime from the JSON content under its content
// root, and reads its records. Every file is checked completely before anything is
// built from it, so bad content builds nothing; errors name the file (relative to the
// root) and the JSON path, go to the runtime's log and back to the caller.
class ContentLoader : public SceneSource {
 public:
  explicit ContentLoader(Runtime& runtime);
  ~ContentLoader() override;

  // The component types content may name; register them before loading content.
  ComponentTypes& Types() { return _types; }
  const std::filesystem::path& Root() const;

  // Whether the address names existing content (false for a bad address).
  bool Exists(std::string_view address) const;

  // Scenes live at scenes/<name>.json. BuildScene leaves the logging to its caller,
  // the scene manager, which logs every failed build with this message.
  bool SceneExists(const std::string& name) const override;
  bool BuildScene(const std::string& name, SceneId scene, std::string& error) override;

  // Reads and checks a template once; later calls give the cached one. Null on error.
  const ContentTemplate* LoadTemplate(const std::string& address);
  // A new instance of a template, built inside a construction so that Awake sees its
  // filled fields and whole tree: under `parent` (else in the active scene), at the
  // given world placement (else the template's own). Null on error.
  SceneObject* Instantiate(const std::string& address, SceneObject* parent = nullptr,
                           std::optional<Vector3> position = {}, std::optional<Quaternion> rotation = {});
  SceneObject* Instantiate(const ContentTemplate& source, SceneObject* parent = nullptr,
                           std::optional<Vector3> position = {}, std::optional<Quaternion> rotation = {});
  // The template of templates/ with that asset id (any case); null when none or when
  // several templates claim it.
  const ContentTemplate* FindTemplateByAssetId(std::string_view assetId);
  // Forgets the asset-id index of templates/, so the next lookup scans the folder again.
  void RescanTemplates() { _assetIndex.reset(); }

  // A parsed record file (skills, weapons, the room list), cached. Null on error.
  const nlohmann::json* LoadRecord(const std::string& address);
  // The raw bytes of any content file (sounds, fonts). False on error.
  bool LoadBytes(const std::string& address, std::vector<std::uint8_t>& bytes);

  // The same three reads for a caller that reports a failure itself: the message goes to
  // `error`, not to the log.
  const ContentTemplate* LoadTemplateQuiet(const std::string& address, std::string& error);
  const nlohmann::json* LoadRecordQuiet(const std::string& address, std::string& error);
  bool LoadBytesQuiet(const std::string& address, std::vector<std::uint8_t>& bytes, std::string& error);

  // The message of the last failed call.
  const std::string& LastError() const { return _lastError; }

 private:
  using AssetIndex = std::map<std::string, std::vector<std::string>>;  // asset id -> addresses

  bool ReadTemplate(const std::string& address, const ResolvedAddress& file, ContentTemplate& out,
                    std::string& error);
  bool ReadJson(const std::string& address, const char* what, std::optional<nlohmann::json>& json,
                std::string& relative, std::string& error) const;
  ParseContext MakeContext(const std::string& relative) const;
  PlanReader MakeReader(ParseContext& ctx);
  const AssetIndex& Index();
  std::string OtherTemplateWithId(const std::string& assetId, const std::string& address);
  void Report(const std::string& error);

  Runtime& _runtime;
  ComponentTypes _types;
  std::map<std::string, std::unique_ptr<ContentTemplate>> _templates;
  std::set<std::string> _templatesBeingRead;  // catches templates that contain themselves
  std::optional<AssetIndex> _assetIndex;
  std::unordered_map<std::string, nlohmann::json> _records;  // node-based: pointers stay valid
  std::string _lastError;
};

}  // namespace tamo::engine
