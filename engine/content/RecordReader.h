#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/content/ContentParse.h"
#include "engine/content/FieldCodecs.h"

namespace tamo::engine {

class ContentLoader;

// The one reader of authored record files (skills, weapons, room lists, map setups): fills
// plain structs with the content's field codecs, so a record's numbers, texts, enumerations
// and asset references are checked exactly like the fields of scene content, and every error
// names the file and the JSON path.
template <class T>
class RecordReader {
 public:
  template <class V>
  RecordReader& Field(std::string name, V T::*member, bool required = false) {
    using Codec = typename CodecFor<V>::Type;
    return Add(std::move(name), required,
               [member](const nlohmann::json& json, ParseContext& ctx, const std::string& path, T& out) {
                 typename Codec::Parsed parsed{};
                 if (!Codec{}.Parse(json, ctx, path, parsed)) return false;
                 out.*member = std::move(parsed);
                 return true;
               });
  }
  template <class E>
  RecordReader& Enum(std::string name, E T::*member, std::vector<std::pair<std::string, E>> names,
                     bool required = false) {
    EnumCodec<E> codec{std::move(names)};
    return Add(std::move(name), required,
               [member, codec](const nlohmann::json& json, ParseContext& ctx, const std::string& path,
                               T& out) { return codec.Parse(json, ctx, path, out.*member); });
  }

  // A field of a form of its own: `parse` reads it (and reports through the context).
  template <class V, class F>
  requires std::is_invocable_r_v<bool, F, const nlohmann::json&, ParseContext&, const std::string&, V&>
      RecordReader& Custom(std::string name, V T::*member, F parse, bool required = false) {
    return Add(std::move(name), required,
               [member, parse = std::move(parse)](const nlohmann::json& json, ParseContext& ctx,
                                                  const std::string& path,
                                                  T& out) { return parse(json, ctx, path, out.*member); });
  }

  // One record object: unknown keys and missing required ones are errors.
  bool Read(const nlohmann::json& json, ParseContext& ctx, const std::string& path, T& out) const {
    if (!json.is_object())
      return ctx.Fail(path, std::string("expected an object, got ") + JsonKindName(json));
    for (const auto& [key, value] : json.items())
      if (!Find(key)) return ctx.Fail(ChildPath(path, key), "unknown key '" + key + "'");
    for (const Entry& field : _fields) {
      auto found = json.find(field.name);
      if (found == json.end()) {
        if (field.required) return ctx.Fail(path, "missing required key '" + field.name + "'");
        continue;
      }
      if (!field.read(*found, ctx, ChildPath(path, field.name), out)) return false;
    }
    return true;
  }

 private:
  using ReadFn = std::function<bool(const nlohmann::json&, ParseContext&, const std::string& path, T& out)>;
  struct Entry {
    std::string name;
    bool required = false;
    ReadFn read;
  };
  RecordReader& Add(std::string name, bool required, ReadFn read) {
    _fields.push_back({std::move(name), required, std::move(read)});
    return *this;
  }
  const Entry* Find(std::string_view name) const {
    for (const Entry& field : _fields)
      if (field.name == name) return &field;
    return nullptr;
  }

  std::vector<Entry> _fields;
};

// A field holding a list of records, each read by `reader`: for RecordReader::Custom.
template <class T>
auto RecordList(RecordReader<T> reader) {
  return [reader = std::move(reader)](const nlohmann::json& json, ParseContext& ctx, const std::string& path,
                                      std::vector<T>& out) {
    if (!json.is_array()) return ctx.Fail(path, std::string("expected an array, got ") + JsonKindName(json));
    out.clear();
    for (size_t i = 0; i < json.size(); ++i) {
      T item{};
      if (!reader.Read(json[i], ctx, ChildPath(path, i), item)) return false;
      out.push_back(std::move(item));
    }
    return true;
  };
}

// The list of a record file, {"<key>": [...]} and nothing else; `readItem` gets each
// entry with its path. False at the first error (kept in `ctx`).
bool ReadRecordList(const nlohmann::json& record, ParseContext& ctx, std::string_view key,
                    const std::function<bool(const nlohmann::json& item, const std::string& path)>& readItem);

// A reading context for a record file: asset references must be valid addresses and,
// with a loader, name existing content.
ParseContext RecordContext(const std::string& file, ContentLoader* content);

// The record's file relative to the content root ("records/skills.json"), or the address
// itself when nothing is there.
std::string RecordFile(ContentLoader& content, const std::string& address);

// Checks of a number field after reading.
bool RequireAtLeast(ParseContext& ctx, const std::string& path, std::string_view field, double value,
                    double minimum);

}  // namespace tamo::engine
