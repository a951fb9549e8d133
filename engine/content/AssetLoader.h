#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/core/Object.h"

namespace tamo::engine {

class Runtime;
struct ContentTemplate;

enum class AssetKind { None, Template, Record, Bytes };

// Who writes the error line of a failed load: the loader, or a caller that reports the
// failure in its own words (one failure, one line).
enum class AssetFailureReport { Logged, ByCaller };

// One asynchronous asset load. It completes (and its callback runs) in the end-of-frame
// step of a later frame than the request, never inside LoadAsync.
class AssetRequest {
 public:
  const std::string& Address() const { return _address; }
  bool IsDone() const { return _done; }
  bool Failed() const { return !_error.empty(); }
  const std::string& Error() const { return _error; }
  float Progress() const { return _progress; }

  // The result, by kind: templates/ JSON files give a template, other JSON files a
  // record, anything else its raw bytes. Empty until done, and when failed.
  AssetKind Kind() const { return _kind; }
  const ContentTemplate* Template() const { return _template; }
  const nlohmann::json* Record() const { return _record; }
  const std::vector<std::uint8_t>& Bytes() const { return _bytes; }

 private:
  friend class AssetLoader;
  std::string _address;
  int _stage = 0;
  float _progress = 0;
  bool _done = false;
  std::string _error;
  AssetKind _kind = AssetKind::None;
  const ContentTemplate* _template = nullptr;
  const nlohmann::json* _record = nullptr;
  std::vector<std::uint8_t> _bytes;
  AssetFailureReport _report = AssetFailureReport::Logged;
};

using AssetCallback = std::function<void(const AssetRequest&)>;

// Loads assets by address; completions arrive in a later frame's end step.
class AssetLoader {
 public:
  explicit AssetLoader(Runtime& runtime) : _runtime(runtime) {}

  // Starts a load. The callback runs once on completion, failed or not, unless `owner`
  // was given and is gone by then. Addresses may come from the network: a bad one
  // fails the request (in a later frame, like every other result). A failure is logged
  // once, unless the caller says it reports failures itself.
  std::shared_ptr<AssetRequest> LoadAsync(const std::string& address, AssetCallback callback = {},
                                          ObjectRef owner = {},
                                          AssetFailureReport report = AssetFailureReport::Logged);
  std::shared_ptr<AssetRequest> LoadAsync(const AssetRef& asset, AssetCallback callback = {},
                                          ObjectRef owner = {},
                                          AssetFailureReport report = AssetFailureReport::Logged) {
    return LoadAsync(asset.address, std::move(callback), owner, report);
  }
  size_t PendingCount() const { return _pending.size(); }

  // End-of-frame step: a request is read in the first step after it was made (progress
  // 0.5) and completes in the next one.
  void Advance();

 private:
  struct Pending {
    std::shared_ptr<AssetRequest> request;
    AssetCallback callback;
    ObjectRef owner;
    bool hasOwner = false;
  };
  void Read(AssetRequest& request);
  void Fail(AssetRequest& request, std::string error);

  Runtime& _runtime;
  std::vector<Pending> _pending;
};

}  // namespace tamo::engine
