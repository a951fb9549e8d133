/*
 * Runs each load as a queued request that moves one stage per Advance: the first step reads the
 * content through the runtime's ContentLoader, the next marks it done and calls back. Reading is a
 * plain blocking call inside that first step. Queue and caller share the request, so a load
 * completes even if the caller drops its pointer.
 */
#include "engine/content/AssetLoader.h"

#include "engine/content/ContentAddress.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"

namespace tamo::engine {

std::shared_ptr<AssetRequest> AssetLoader::LoadAsync(const std::string& address, AssetCallback callback,
                                                     ObjectRef owner, AssetFailureReport report) {
  auto request = std::make_shared<AssetRequest>();
  request->_address = address;
  request->_report = report;
  // Lets Advance tell a load made without an owner from one whose owner has since gone.
  bool hasOwner = owner.Id().Packed() != 0;
  _pending.push_back({request, std::move(callback), owner, hasOwner});
  return request;
}

void AssetLoader::Advance() {
  // Requests made by callbacks during this step begin in the next one.
  std::vector<Pending> pending = std::move(_pending);
  // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
  _pending.clear();
  std::vector<Pending> later;
  for (Pending& entry : pending) {
    AssetRequest& request = *entry.request;
    if (request._stage == 0) {
      request._stage = 1;
      Read(request);
      request._progress = 0.5f;
      later.push_back(std::move(entry));
      continue;
    }
    request._done = true;
    request._progress = 1;
    // The request is already done here, so its holder sees the result even when the callback is
    // dropped.
    if (!entry.callback || (entry.hasOwner && !entry.owner)) continue;
    _runtime.Guard([&] { entry.callback(request); });
  }
  // Appended, because callbacks may have queued new requests in the meantime.
  for (Pending& entry : later) _pending.push_back(std::move(entry));
}

// Reads the asset now; the request is still reported done only in the next step. The
// content is read quietly: the one line a failure gets is written by Fail.
void AssetLoader::Read(AssetRequest& request) {
  const std::string& address = request._address;
  std::string why;
  if (!IsValidAddress(address, &why)) return Fail(request, "bad address '" + address + "': " + why);
  ContentLoader& content = _runtime.Content();
  auto file = ResolveAddress(content.Root(), address);
  if (!file) return Fail(request, "asset '" + address + "' not found");
  std::string error;
  // Both tests count: an image under templates/ is still loaded as bytes.
  if (file->isJson && address.starts_with("templates/")) {
    request._template = content.LoadTemplateQuiet(address, error);
    if (!request._template) return Fail(request, error);
    request._kind = AssetKind::Template;
  } else if (file->isJson) {
    request._record = content.LoadRecordQuiet(address, error);
    if (!request._record) return Fail(request, error);
    request._kind = AssetKind::Record;
  } else {
    if (!content.LoadBytesQuiet(address, request._bytes, error)) return Fail(request, error);
    request._kind = AssetKind::Bytes;
  }
}

// The stage is left alone, so a failed request still completes and calls back in the next step.
void AssetLoader::Fail(AssetRequest& request, std::string error) {
  if (request._report == AssetFailureReport::Logged) _runtime.Log().Write(LogType::Error, error);
  request._error = std::move(error);
  request._kind = AssetKind::None;
}

}  // namespace tamo::engine
