#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/content/AssetLoader.h"
#include "engine/content/AssetRef.h"

namespace tamo {

// Loads one asset through the device's asset loader, by reference or by address, and
// hands it to `onLoad` once. Embedded in the components that need an asset; the owner
// sets the address or reference (from its own authored fields), sets `onLoad`, and calls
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

}  // namespace tamo
