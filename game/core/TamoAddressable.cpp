/*
 * Reads an asset's address or reference from content, starts its load and passes the result to the
 * owner's callback. Each completion comes back through a shared link that the destructor cuts, so
 * a late one finds no record and does nothing.
 */
#include "game/core/TamoAddressable.h"

#include "engine/content/ContentAddress.h"
#include "engine/content/ContentParse.h"
#include "engine/core/Runtime.h"
#include "game/core/Debug.h"

namespace tamo {

TamoAddressable::~TamoAddressable() {
  if (_link) _link->self = nullptr;
}

TamoAddressable& TamoAddressable::operator=(const Authored& authored) {
  _assetAddress = authored.assetAddress;
  _assetReference = authored.assetReference;
  return *this;
}

// Fills at most one of the two fields: an object becomes the reference, a string the address. Null
// and an empty string both succeed with neither set, which makes LoadAsset do nothing.
bool TamoAddressableCodec::Parse(const nlohmann::json& json, engine::ParseContext& ctx,
                                 const std::string& path, Parsed& out) const {
  out = {};
  if (json.is_null()) return true;
  if (json.is_object()) return engine::AssetRefCodec{}.Parse(json, ctx, path, out.assetReference);
  if (!json.is_string())
    return ctx.Fail(path, std::string("expected an address, {\"asset\": address} or null, got ") +
                              engine::JsonKindName(json));
  std::string reason;
  const std::string& address = json.get_ref<const std::string&>();
  if (address.empty()) return true;
  if (!engine::IsValidAddress(address, &reason))
    return ctx.Fail(path, "bad address '" + address + "': " + reason);
  out.assetAddress = address;
  return true;
}

void TamoAddressable::LoadAsset() {
  std::string address;
  // Our references carry no sub-object, so the address names the asset in messages.
  if (_assetReference.IsSet()) {
    address = _assetReference.address;
  } else if (!_assetAddress.empty()) {
    address = _assetAddress;
  } else {
    return;
  }
  assetName = address;
  // One link serves every load of this record, so cutting it once in the destructor covers all
  // completions still pending.
  if (!_link) _link = std::make_shared<Link>(Link{this});
  // A failure gets one line, ours, which names the asset and gives the loader's reason.
  _loadHandle = engine::Runtime::current().Assets().LoadAsync(
      address,
      [link = _link](const engine::AssetRequest& request) {
        if (link->self) link->self->OnCompleted(request);
      },
      {}, engine::AssetFailureReport::ByCaller);
}

void TamoAddressable::OnCompleted(const engine::AssetRequest& request) {
  // Only the latest load counts; an earlier one still under way is forgotten.
  if (&request != _loadHandle.get()) return;
  if (request.Failed()) {
    Debug::LogError("Asset " + assetName + " not loaded: " + request.Error());
    // Drops the result of an earlier successful load, so the callback gets null rather than the
    // old asset.
    _loadedAsset.reset();
  } else {
    _loadedAsset = _loadHandle;
  }
  if (onLoad) {
    isLoaded = true;
    // Moved out and cleared before the call, so a callback may set a new onLoad for a further load
    // without it being wiped afterwards.
    auto callback = std::move(onLoad);
    onLoad = nullptr;
    callback(_loadedAsset);
  }
}

}  // namespace tamo
