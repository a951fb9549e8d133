/*
 * Turns a JSON record of template addresses into a MapSetup. Load fetches the record and passes it
 * to FromRecord, which runs one shared table of field readers over it; the list fields read each
 * entry through the same slot reader as "Parent". The first bad slot ends its list, and the parse
 * context's message becomes the caller's error text.
 */
#include "game/core/MapSetup.h"

#include <array>
#include <string_view>
#include <utility>

#include "engine/content/ContentAddress.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/RecordReader.h"

namespace tamo {

namespace {

// One template slot: an address, {"asset": address}, or null (empty).
bool ReadSlot(const nlohmann::json& json, engine::ParseContext& ctx, const std::string& path,
              std::string& out) {
  // An empty string stands for an empty slot, so null needs nothing more than this clearing.
  out.clear();
  if (json.is_null()) return true;
  const nlohmann::json* text = &json;
  if (json.is_object()) {
    auto asset = json.find("asset");
    // "asset" must be the only key. Its value must be text: null is accepted for the whole slot,
    // but {"asset": null} fails the string check below.
    if (asset == json.end() || json.size() != 1)
      return ctx.Fail(path, "expected a template address, {\"asset\": address} or null");
    text = &*asset;
  }
  if (!text->is_string())
    return ctx.Fail(path, std::string("expected a template address, got ") + engine::JsonKindName(*text));
  std::string address = text->get<std::string>();
  if (!engine::IsValidAddress(address))
    return ctx.Fail(path, "'" + address + "' is not a valid content address");
  out = std::move(address);
  return true;
}

// A list of slots; null or left out is an empty list.
bool ReadSlots(const nlohmann::json& json, engine::ParseContext& ctx, const std::string& path,
               std::vector<std::string>& out) {
  out.clear();
  if (json.is_null()) return true;
  if (!json.is_array())
    return ctx.Fail(path, std::string("expected an array, got ") + engine::JsonKindName(json));
  for (size_t i = 0; i < json.size(); ++i) {
    std::string slot;
    if (!ReadSlot(json[i], ctx, engine::ChildPath(path, i), slot)) return false;
    // Empty slots are kept, so positions match the record: ["templates/Floor", null] gives two
    // entries, the second empty.
    out.push_back(std::move(slot));
  }
  return true;
}

const engine::RecordReader<MapSetup>& Reader() {
  // Built on the first call and then shared by all later reads.
  static const engine::RecordReader<MapSetup> reader = [] {
    engine::RecordReader<MapSetup> r;
    r.Custom("Parent", &MapSetup::Parent, ReadSlot)
        .Custom("floors", &MapSetup::floors, ReadSlots)
        .Custom("walls", &MapSetup::walls, ReadSlots)
        .Custom("spawnPoints", &MapSetup::spawnPoints, ReadSlots)
        .Custom("other", &MapSetup::other, ReadSlots);
    return r;
  }();
  return reader;
}

}  // namespace

bool MapSetup::FromRecord(const nlohmann::json& record, const std::string& address, MapSetup& out,
                          std::string& error) {
  // Addresses are checked for their form here; missing pieces are the builder's to report.
  engine::ParseContext ctx = engine::RecordContext("map setup " + address, nullptr);
  // Reading goes into a local, so a failure halfway, even inside a list, leaves the caller's `out`
  // as it was.
  MapSetup setup;
  if (!Reader().Read(record, ctx, "", setup)) {
    error = ctx.Error();
    return false;
  }
  out = std::move(setup);
  return true;
}

std::optional<MapSetup> MapSetup::Load(engine::ContentLoader& content, const std::string& address,
                                       std::string& error) {
  const nlohmann::json* record = content.LoadRecord(address);
  if (!record) {
    error = "map setup " + address + " could not be read: " + content.LastError();
    return std::nullopt;
  }
  MapSetup setup;
  if (!FromRecord(*record, address, setup, error)) return std::nullopt;
  return setup;
}

}  // namespace tamo
