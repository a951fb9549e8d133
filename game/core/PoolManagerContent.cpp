// How content authors the pool manager's lists and the pooled object's return time.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/ComponentTypes.h"
#include "engine/content/FieldCodecs.h"
#include "game/core/PoolManager.h"
#include "game/core/PooledObject.h"

namespace tamo {

// {"type": "Spark", "template": {"asset": "templates/effects/Spark"}, "objectsToPreSpawnInBattle": 5};
// each key may be left out.
struct PoolTemplateCodec {
  using Value = PoolTemplate;
  using Parsed = PoolTemplate;
  // Walks the keys that are present and hands each value to the codec for its kind, stopping at
  // the first failure. Errors carry the path of the offending key, so content with a count of -1
  // is reported at objectsToPreSpawnInBattle rather than at the entry, while 0 passes.
  bool Parse(const nlohmann::json& json, engine::ParseContext& ctx, const std::string& path,
             Parsed& out) const {
    if (!json.is_object())
      return ctx.Fail(path, std::string("expected a pool entry object, got ") + engine::JsonKindName(json));
    // Starts from a default PoolTemplate, so a key left out keeps that type's own default and
    // nothing remains from whatever the caller had in out.
    out = {};
    for (const auto& [key, value] : json.items()) {
      const std::string at = engine::ChildPath(path, key);
      if (key == "type") {
        if (!engine::StringCodec{}.Parse(value, ctx, at, out.type)) return false;
      } else if (key == "template") {
        if (!engine::AssetRefCodec{}.Parse(value, ctx, at, out.template_)) return false;
      } else if (key == "objectsToPreSpawnInBattle") {
        if (!engine::IntCodec{}.Parse(value, ctx, at, out.objectsToPreSpawnInBattle)) return false;
        if (out.objectsToPreSpawnInBattle < 0) return ctx.Fail(at, "expected a count of 0 or more");
      } else {
        // Rejecting unknown keys turns a misspelling such as "Type" into an error instead of an
        // entry with its type silently left unset.
        return ctx.Fail(at,
                        "unknown key '" + key + "', expected type, template or objectsToPreSpawnInBattle");
      }
    }
    return true;
  }
  Value Make(const Parsed& parsed, const engine::BuildView&) const { return parsed; }
};

}  // namespace tamo

namespace tamo::engine {
// An explicit specialization must be declared before the first use that would instantiate it, so
// keep this above the registration below.
template <>
struct CodecFor<tamo::PoolTemplate> {
  using Type = tamo::PoolTemplateCodec;
};
}  // namespace tamo::engine

namespace tamo {

void RegisterPoolComponents(engine::ComponentTypes& types) {
  types.Register<PoolManager>("PoolManager")
      .Field("poolTemplateList", &PoolManager::poolTemplateList)
      .Field("poolNetworkTemplateList", &PoolManager::poolNetworkTemplateList);
  types.Register<PooledObject>("PooledObject")
      .Field("backToPoolTimeOverride", &PooledObject::backToPoolTimeOverride);
}

}  // namespace tamo
