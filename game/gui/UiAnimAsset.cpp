/*
 * Turns JSON records into checked animation assets and keeps them in a cache held by the runtime's
 * services. LoadUiAnimAsset looks in the cache first, then fetches the record and lets ReadAsset
 * fill a fresh asset. Reading is strict: an unknown field or a wrong type rejects the whole record
 * with a message. Callers share one read-only asset per address, which is why a component copies
 * the settings before using them.
 */
#include "game/gui/UiAnimAsset.h"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "game/core/Debug.h"

namespace tamo::UGUI {
namespace {

struct UiAnimAssetCache {
  std::map<std::string, std::shared_ptr<const UiAnimAssetBase>> assets;
};

// On false, error holds the reason and the asset may be half filled, so the caller must throw it
// away.
bool ReadAsset(const nlohmann::json& json, UiAnimAssetBase& asset, std::string& error) {
  if (!json.is_object()) {
    error = "an animation asset is a JSON object";
    return false;
  }
  const std::string kind = json.value("kind", std::string());
  if (kind == "TransformAnimAsset") {
    asset.kind = UiAnimAssetBase::Kind::TransformAnimAsset;
  } else if (kind == "ImageColorAsset") {
    asset.kind = UiAnimAssetBase::Kind::ImageColorAsset;
  } else {
    error = "\"kind\" must be \"TransformAnimAsset\" or \"ImageColorAsset\"";
    return false;
  }
  // Colour curves give the channel value itself, so flat means 1; for transform curves 0 means no
  // turn and no offset.
  const float flat = asset.kind == UiAnimAssetBase::Kind::ImageColorAsset ? 1.f : 0.f;
  // The tables tie field names to members, so a new flag or curve needs an entry here or its field
  // is refused as unknown.
  const std::map<std::string, bool*> flags = {{"looping", &asset.looping},
                                              {"playOnAwake", &asset.playOnAwake},
                                              {"playOnEnable", &asset.playOnEnable},
                                              {"rotation", &asset.rotation},
                                              {"position", &asset.position},
                                              {"scale", &asset.scale},
                                              {"RValue", &asset.RValue},
                                              {"GValue", &asset.GValue},
                                              {"BValue", &asset.BValue},
                                              {"AlphaValue", &asset.AlphaValue}};
  const std::map<std::string, AnimationCurve*> curves = {
      {"xRotationCurve", &asset.xRotationCurve},  {"yRotationCurve", &asset.yRotationCurve},
      {"zRotationCurve", &asset.zRotationCurve},  {"xPositionCurve", &asset.xPositionCurve},
      {"yPositionCurve", &asset.yPositionCurve},  {"xScaleCurve", &asset.xScaleCurve},
      {"yScaleCurve", &asset.yScaleCurve},        {"rValueCurve", &asset.rValueCurve},
      {"gValueCurve", &asset.gValueCurve},        {"bValueCurve", &asset.bValueCurve},
      {"alphaValueCurve", &asset.alphaValueCurve}};
  for (auto& [key, value] : json.items()) {
    const auto flag = [&](bool& into) {
      // The comma expression stores the message and then returns false.
      if (!value.is_boolean()) return error = "\"" + key + "\" must be true or false", false;
      into = value.get<bool>();
      return true;
    };
    if (key == "kind") continue;
    if (key == "name") {
      if (!value.is_string()) return error = "\"name\" must be a text", false;
      asset.name = value.get<std::string>();
    } else if (key == "durationInSeconds") {
      // The negated comparison would also refuse NaN, and the finite test refuses infinity, with
      // which a run would never reach its end. Zero is allowed.
      if (!value.is_number() || !(value.get<float>() >= 0) || !std::isfinite(value.get<float>()))
        return error = "\"durationInSeconds\" must be 0 or more", false;
      asset.durationInSeconds = value.get<float>();
    } else if (auto f = flags.find(key); f != flags.end()) {
      if (!flag(*f->second)) return false;
    } else if (auto c = curves.find(key); c != curves.end()) {
      std::string why;
      if (!AnimationCurve::FromJson(value, *c->second, why)) return error = "\"" + key + "\": " + why, false;
    } else {
      error = "unknown field \"" + key + "\"";
      return false;
    }
  }
  // Done after the loop, when it is known which curves the record left empty, so that each curve
  // can be evaluated.
  for (const auto& [name, curve] : curves)
    if (curve->Empty()) *curve = AnimationCurve::Constant(flat);
  return true;
}

}  // namespace

std::shared_ptr<const UiAnimAssetBase> LoadUiAnimAsset(engine::Runtime& runtime, const std::string& address) {
  UiAnimAssetCache& cache = runtime.GetServices().Get<UiAnimAssetCache>();
  // A null entry counts as found too: an address that failed once is neither read nor logged
  // again.
  if (auto found = cache.assets.find(address); found != cache.assets.end()) return found->second;
  std::shared_ptr<UiAnimAssetBase> asset;
  std::string error;
  if (const nlohmann::json* json = runtime.Content().LoadRecordQuiet(address, error)) {
    auto read = std::make_shared<UiAnimAssetBase>();
    // For "a/b/pop" this gives "pop". Without a slash, npos + 1 wraps to 0 and the whole address
    // is used. It is set before reading so that an authored name can replace it.
    read->name = address.substr(address.find_last_of('/') + 1);
    // The asset is handed over only after a complete read; otherwise it stays null and the error
    // is logged below.
    if (ReadAsset(*json, *read, error)) asset = std::move(read);
  }
  if (!asset) Debug::LogError(runtime, "UI animation '" + address + "': " + error);
  cache.assets[address] = asset;
  return asset;
}

}  // namespace tamo::UGUI
