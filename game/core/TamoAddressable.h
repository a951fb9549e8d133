#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/AssetLoader.h"
#include "engine/content/AssetRef.h"
#include "engine/content/FieldCodecs.h"

namespace tamo {

// Loads one asset through the device's asset loader, by reference or by address, and
// hands it to `onLoad` once. Embedded in the components that need an asset, as an
// authored field of theirs (see TamoAddressableCodec); the owner sets `onLoad` and calls
// LoadAsset() when it starts. The record may go away before the load completes: the
// completion then does nothing.
class TamoAddressable {
 public:
  // The loaded asset: the completed load, null when it failed.
  using Asset = std::shared_ptr<const engine::AssetRequest>;

  TamoAddressable() = default;
  explicit TamoAddressable(std::string assetAddress) : _assetAddress(std::move(assetAddress)) {}
  explicit TamoAddressable(engine::AssetRef assetReference) : _assetReference(std::move(assetReference)) {}
  ~TamoAddressable();
  TamoAddressable(const TamoAddressable&) = delete;
  TamoAddressable& operator=(const TamoAddressable&) = delete;

  // What content authors: an address, or a reference the content loader checks.
  struct Authored {
    std::string assetAddress;
    engine::AssetRef assetReference;
  };
  // Takes the authored address and reference; a load already under way goes on.
  TamoAddressable& operator=(const Authored& authored);

  // Called once with the result (null when the load failed), then cleared.
  std::function<void(const Asset&)> onLoad;
  bool isLoaded = false;
  std::string assetName;  // what messages call the asset

  void SetAssetAddress(std::string address) { _assetAddress = std::move(address); }
  void SetAssetReference(engine::AssetRef reference) { _assetReference = std::move(reference); }
  const std::string& AssetAddress() const { return _assetAddress; }
  const engine::AssetRef& AssetReference() const { return _assetReference; }

  // Starts the load: by the reference when it is set, else by the address when that is
  // not empty, else nothing happens (and `onLoad` is never called). The device is the
  // runtime stepping on this thread.
  void LoadAsset();

  const Asset& LoadedAsset() const { return _loadedAsset; }
  const std::shared_ptr<engine::AssetRequest>& LoadHandle() const { return _loadHandle; }

 private:
  // The completion reaches the record through this link, which its destructor cuts.
  struct Link {
    TamoAddressable* self = nullptr;
  };
  void OnCompleted(const engine::AssetRequest& request);

  std::string _assetAddress;
  engine::AssetRef _assetReference;
  std::shared_ptr<engine::AssetRequest> _loadHandle;
  Asset _loadedAsset;
  std::shared_ptr<Link> _link;
};

// Content form of an embedded TamoAddressable field: an address text
// ("templates/Reticle", looked up only when loaded), an asset reference
// ({"asset": "templates/Reticle"}, whose asset must exist when the content loads) or null.
struct TamoAddressableCodec {
  using Value = TamoAddressable::Authored;
  using Parsed = TamoAddressable::Authored;
  bool Parse(const nlohmann::json& json, engine::ParseContext& ctx, const std::string& path,
             Parsed& out) const;
  Value Make(const Parsed& parsed, const engine::BuildView&) const { return parsed; }
};

}  // namespace tamo

namespace tamo::engine {
template <>
struct CodecFor<tamo::TamoAddressable> {
  using Type = tamo::TamoAddressableCodec;
};
}  // namespace tamo::engine
