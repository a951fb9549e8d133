/*
 * Helpers around the reading of record files: walking the single list a file holds, building the
 * context that checks asset addresses, finding the file name to report, and checking a number's
 * lower bound. Errors are reported through ParseContext::Fail, and a list read ends at the first
 * one.
 */
#include "engine/content/RecordReader.h"

#include <fmt/format.h>

#include "engine/content/ContentAddress.h"
#include "engine/content/ContentLoader.h"

namespace tamo::engine {

bool ReadRecordList(
    const nlohmann::json& record, ParseContext& ctx, std::string_view key,
    const std::function<bool(const nlohmann::json& item, const std::string& path)>& readItem) {
  const std::string name(key);
  if (!record.is_object())
    return ctx.Fail("", std::string("expected an object, got ") + JsonKindName(record));
  // Unknown keys are checked before the missing one, so a misspelled list key is reported by the
  // name that was written.
  for (const auto& [other, value] : record.items())
    if (other != name) return ctx.Fail(ChildPath("", other), "unknown key '" + other + "'");
  auto list = record.find(name);
  if (list == record.end()) return ctx.Fail("", "missing required key '" + name + "'");
  const std::string listPath = ChildPath("", name);
  if (!list->is_array())
    return ctx.Fail(listPath, std::string("expected an array, got ") + JsonKindName(*list));
  for (size_t i = 0; i < list->size(); ++i)
    if (!readItem((*list)[i], ChildPath(listPath, i))) return false;
  return true;
}

ParseContext RecordContext(const std::string& file, ContentLoader* content) {
  // The callback keeps the raw loader pointer, so a loader must outlive the context. With null,
  // only the form of the address is checked.
  return ParseContext(file, [content](std::string_view address, std::string& reason) {
    std::string why;
    if (!IsValidAddress(address, &why)) {
      reason = "bad address '" + std::string(address) + "': " + why;
      return false;
    }
    if (content && !content->Exists(address)) {
      reason = "asset '" + std::string(address) + "' not found";
      return false;
    }
    return true;
  });
}

std::string RecordFile(ContentLoader& content, const std::string& address) {
  auto resolved = ResolveAddress(content.Root(), address);
  return resolved ? resolved->relative : address;
}

bool RequireAtLeast(ParseContext& ctx, const std::string& path, std::string_view field, double value,
                    double minimum) {
  // A value equal to the minimum passes; NaN fails, since it compares false.
  if (value >= minimum) return true;
  return ctx.Fail(ChildPath(path, field), fmt::format("must be at least {}, got {}", minimum, value));
}

}  // namespace tamo::engine
