// The template side of the content loader: reading and caching templates, and the
// asset-id index networking spawns by.
#include <algorithm>
#include <cctype>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"

namespace tamo::engine {

namespace {
constexpr size_t kAssetIdLength = 32;

// Asset ids compare in lower case; false when the text is not 32 hex digits.
bool NormalizeAssetId(std::string_view text, std::string& out) {
  // With the length checked first, the loop only has to judge single characters. When a bad one
  // turns up, `out` holds the part before it, so use it only after a true result.
  if (text.size() != kAssetIdLength) return false;
  out.clear();
  for (char c : text) {
    // The cast matters: these functions are undefined for the negative values that a plain char
    // can have.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return true;
}
}  // namespace

// Wraps LoadTemplateQuiet for callers that have no error string of their own to fill. The result
// belongs to the loader's cache, so callers must not delete it.
const ContentTemplate* ContentLoader::LoadTemplate(const std::string& address) {
  std::string error;
  const ContentTemplate* loaded = LoadTemplateQuiet(address, error);
  if (!loaded) Report(error);
  return loaded;
}

// A cached template returns at once, without looking at the disk. Failures are not cached, so the
// next request for the address tries the file again.
const ContentTemplate* ContentLoader::LoadTemplateQuiet(const std::string& address, std::string& error) {
  if (auto it = _templates.find(address); it != _templates.end()) return it->second.get();
  std::string why;
  if (!IsValidAddress(address, &why)) {
    error = "bad address '" + address + "': " + why;
    return nullptr;
  }
  auto file = ResolveAddress(Root(), address);
  if (!file || !file->isJson) {
    error = "template '" + address + "' not found";
    return nullptr;
  }
  // An address in this set is still being read further up the call chain. If A holds B and B holds
  // A, the second request for A ends here instead of recursing without end.
  if (_templatesBeingRead.contains(address)) {
    error = "template '" + address + "' contains itself";
    return nullptr;
  }
  _templatesBeingRead.insert(address);
  auto loaded = std::make_unique<ContentTemplate>();
  bool ok = ReadTemplate(address, *file, *loaded, error);
  // Taken out on failure too; otherwise a later attempt would be told that the template contains
  // itself.
  _templatesBeingRead.erase(address);
  if (!ok) return nullptr;
  // Cached only once fully read, so a half-filled template is not handed out.
  return _templates.emplace(address, std::move(loaded)).first->second.get();
}

bool ContentLoader::ReadTemplate(const std::string& address, const ResolvedAddress& file,
                                 ContentTemplate& out, std::string& error) {
  std::string text;
  if (!ReadContentFile(file.file, file.relative, text, error)) return false;
  std::optional<nlohmann::json> json = ParseContentJson(text, file.relative, error);
  if (!json) return false;
  // The reader keeps a reference to ctx, so ctx has to be declared first and outlive it.
  ParseContext ctx = MakeContext(file.relative);
  PlanReader reader = MakeReader(ctx);
  out.address = address;
  // The lambda gives the checks a single exit, where the context's first error is copied to the
  // caller. The two steps above fill `error` themselves.
  bool ok = [&] {
    if (!json->is_object())
      return ctx.Fail("", std::string("expected an object, got ") + JsonKindName(*json));
    for (const auto& [key, value] : json->items())
      if (key != "assetId" && key != "root") return ctx.Fail(ChildPath("", key), "unknown key '" + key + "'");
    auto id = json->find("assetId");
    if (id == json->end()) return ctx.Fail("", "missing required key 'assetId'");
    if (!id->is_string() || !NormalizeAssetId(id->get_ref<const std::string&>(), out.assetId))
      return ctx.Fail("/assetId", "expected an asset id of 32 hex digits");
    // Compared after normalising, so ids that differ only in letter case count as the same.
    std::string other = OtherTemplateWithId(out.assetId, address);
    if (!other.empty()) return ctx.Fail("/assetId", "asset id " + out.assetId + " is also used by " + other);
    auto root = json->find("root");
    if (root == json->end()) return ctx.Fail("", "missing required key 'root'");
    // The references are resolved only if the whole tree was read, since they may point forward.
    return reader.ReadObject(*root, "/root", -1, out.plan) && reader.ResolveRefs(out.plan);
  }();
  if (!ok) error = ctx.Error();
  return ok;
}

// Another template claiming the id, as "<file>" for the message; empty when none.
std::string ContentLoader::OtherTemplateWithId(const std::string& assetId, const std::string& address) {
  // Looks at the loaded templates first and then at the index of files on disk. The template's own
  // address is skipped, because the index normally lists it under this very id.
  for (const auto& [other, loaded] : _templates)
    if (loaded->assetId == assetId && other != address) return other + ".json";
  const AssetIndex& index = Index();
  if (auto it = index.find(assetId); it != index.end())
    for (const std::string& other : it->second)
      if (other != address) return other + ".json";
  return {};
}

// Only the asset ids are read here; the templates themselves are checked when loaded.
const ContentLoader::AssetIndex& ContentLoader::Index() {
  if (_assetIndex) return *_assetIndex;
  // Set before the folder is checked, so a missing folder leaves an empty index that later calls
  // reuse without another scan.
  _assetIndex.emplace();
  std::filesystem::path folder = Root() / "templates";
  std::error_code ec;
  if (Root().empty() || !std::filesystem::is_directory(folder, ec)) return *_assetIndex;
  std::vector<std::string> addresses;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
    std::string relative = it->path().lexically_relative(Root()).generic_string();
    // Cuts the five characters of ".json": "templates/Bullet.json" gives the address
    // "templates/Bullet".
    std::string address = relative.substr(0, relative.size() - 5);
    if (IsValidAddress(address)) addresses.push_back(std::move(address));
  }
  // Directory iteration has no fixed order; sorting keeps the file list in a duplicate-id message
  // the same from run to run.
  std::sort(addresses.begin(), addresses.end());
  for (const std::string& address : addresses) {
    std::string text, error, id;
    if (!ReadContentFile(Root() / (address + ".json"), address, text, error)) continue;
    // With exceptions switched off, a syntax error yields a discarded value, which is not an
    // object and is skipped below. A broken file thus does not stop the scan.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) continue;
    auto it = json.find("assetId");
    if (it != json.end() && it->is_string() && NormalizeAssetId(it->get_ref<const std::string&>(), id))
      (*_assetIndex)[id].push_back(address);
  }
  return *_assetIndex;
}

const ContentTemplate* ContentLoader::FindTemplateByAssetId(std::string_view assetId) {
  std::string id;
  if (!NormalizeAssetId(assetId, id)) {
    Report("bad asset id '" + std::string(assetId) + "': expected 32 hex digits");
    return nullptr;
  }
  const AssetIndex& index = Index();
  auto it = index.find(id);
  // A loaded template may be absent from the index, so the cache is searched before giving up.
  if (it == index.end() || it->second.empty()) {
    for (const auto& [address, loaded] : _templates)
      if (loaded->assetId == id) return loaded.get();
    Report("no template with asset id " + id);
    return nullptr;
  }
  // An id shared by several files is refused rather than settled by picking one, and the message
  // names them all.
  if (it->second.size() > 1) {
    std::string files;
    for (const std::string& address : it->second) files += (files.empty() ? "" : ", ") + address + ".json";
    Report("asset id " + id + " is used by several templates: " + files);
    return nullptr;
  }
  // LoadTemplate reports its own failure, so nothing is added here.
  return LoadTemplate(it->second.front());
}

}  // namespace tamo::engine
