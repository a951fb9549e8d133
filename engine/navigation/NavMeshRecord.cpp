/*
 * Extracts the decoded blob bytes from a navmesh record's JSON. A RecordReader drives the read and
 * calls ReadBlobText for the base64 member; a failure lands in the ParseContext and is returned as
 * the error text.
 */
#include "engine/navigation/NavMeshRecord.h"

#include "engine/content/RecordReader.h"
#include "engine/navigation/NavMeshBlob.h"
#include "engine/navigation/NavMeshData.h"

namespace tamo::engine {
namespace {

struct NavMeshRecord {
  std::vector<std::uint8_t> blob;
  int polygons = 0;
};

bool ReadBlobText(const nlohmann::json& json, ParseContext& ctx, const std::string& path,
                  std::vector<std::uint8_t>& out) {
  // get_ref below throws on a value of another type, so the kind is tested first.
  if (!json.is_string())
    return ctx.Fail(path, std::string("expected base64 text, got ") + JsonKindName(json));
  std::string error;
  std::optional<std::vector<std::uint8_t>> bytes = FromBase64(json.get_ref<const std::string&>(), error);
  if (!bytes) return ctx.Fail(path, error);
  out = std::move(*bytes);
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadNavMeshRecord(const nlohmann::json& record,
                                                           const std::string& file, std::string& error) {
  RecordReader<NavMeshRecord> reader;
  // The final true makes the blob required. The polygon count is read as a known member, but it is
  // not passed on.
  reader.Custom(kNavMeshRecordBlobKey, &NavMeshRecord::blob, ReadBlobText, true)
      .Field("polygons", &NavMeshRecord::polygons);
  ParseContext ctx = RecordContext(file, nullptr);
  NavMeshRecord read;
  if (!reader.Read(record, ctx, "", read)) {
    error = ctx.Error();
    return std::nullopt;
  }
  return std::move(read.blob);
}

}  // namespace tamo::engine
