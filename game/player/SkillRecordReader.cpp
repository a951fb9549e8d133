/*
 * Shared steps for reading a record file that holds one named array: the outer object is checked,
 * its items go to a callback, and a parse context validates asset addresses. Failures are recorded
 * in the ParseContext and come back as false, so callers pass the result up and take the message
 * from the context.
 */
#include "game/player/SkillRecordReader.h"

#include <fmt/format.h>

#include "engine/content/ContentAddress.h"
#include "engine/content/ContentLoader.h"

namespace tamo {

bool ReadRecordList(
    const nlohmann::json& record, engine::ParseContext& ctx, std::string_view key,
    const std::function<bool(const nlohmann::json& item, const std::string& path)>& readItem) {
  const std::string name(key);
  if (!record.is_object())
    return ctx.Fail("", std::string("expected an object, got ") + engine::JsonKindName(record));
  // Stray keys are looked for before the required one, so a misspelt key is reported by its own
  // name instead of as a missing list.
  for (const auto& [other, value] : record.items())
    if (other != name) return ctx.Fail(engine::ChildPath("", other), "unknown key '" + other + "'");
  auto list = record.find(name);
  if (list == record.end()) return ctx.Fail("", "missing required key '" + name + "'");
  const std::string listPath = engine::ChildPath("", name);
  if (!list->is_array())
    return ctx.Fail(listPath, std::string("expected an array, got ") + engine::JsonKindName(*list));
  // An empty array succeeds without a call. The first rejected item ends the loop, and readItem
  // has to record the error itself.
  for (size_t i = 0; i < list->size(); ++i)
    if (!readItem((*list)[i], engine::ChildPath(listPath, i))) return false;
  return true;
}

engine::ParseContext RecordContext(const std::string& file, engine::ContentLoader* content) {
  // The callback keeps the raw loader pointer, so the loader must outlive the context. With null,
  // only the address's form is checked.
  return engine::ParseContext(file, [content](std::string_view address, std::string& reason) {
    std::string why;
    if (!engine::IsValidAddress(address, &why)) {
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

std::string RecordFile(engine::ContentLoader& content, const std::string& address) {
  auto resolved = engine::ResolveAddress(content.Root(), address);
  return resolved ? resolved->relative : address;
}

bool RequireAtLeast(engine::ParseContext& ctx, const std::string& path, std::string_view field, double value,
                    double minimum) {
  // A value equal to the minimum passes; NaN compares false and is rejected.
  if (value >= minimum) return true;
  return ctx.Fail(engine::ChildPath(path, field), fmt::format("must be at least {}, got {}", minimum, value));
}

}  // namespace tamo
