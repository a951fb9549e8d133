#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace tamo::engine {

class Component;

// JSON-pointer paths into a content file ("/objects/2/components/0/speed").
std::string ChildPath(const std::string& path, std::string_view key);
std::string ChildPath(const std::string& path, size_t index);

// "a number", "a string", ...: the kind of a JSON value, for messages.
const char* JsonKindName(const nlohmann::json& value);

// Parses the text of one content file; a syntax error becomes
// "<file>: bad JSON at line L, column C: <reason>".
std::optional<nlohmann::json> ParseContentJson(const std::string& text, const std::string& file,
                                               std::string& error);

// Where a {"ref": "id"} field will point: the node is filled in once the whole tree of
// the file has been read.
struct RefSlot {
  int node = -1;
};

// Whether a component is of the type a reference field wants.
using ComponentTest = bool (*)(const Component&);

// The reading of one content file: the first error (with the file and the path), the
// references waiting for their targets, and the check that referenced assets exist.
class ParseContext {
 public:
  using AssetCheck = std::function<bool(std::string_view address, std::string& reason)>;

  ParseContext(std::string file, AssetCheck assetCheck)
      : _file(std::move(file)), _assetCheck(std::move(assetCheck)) {}

  const std::string& File() const { return _file; }
  // Keeps the first error only (later ones are usually its consequences); always false.
  bool Fail(const std::string& path, const std::string& message);
  bool Failed() const { return !_error.empty(); }
  const std::string& Error() const { return _error; }

  bool CheckAsset(std::string_view address, std::string& reason) const {
    return _assetCheck(address, reason);
  }

  struct PendingRef {
    std::string id;
    std::string path;
    ComponentTest test = nullptr;  // null: the object itself is wanted
    std::type_index componentType = std::type_index(typeid(void));
    std::shared_ptr<RefSlot> slot;
  };
  std::shared_ptr<RefSlot> AddRef(std::string id, std::string path, ComponentTest test, std::type_index type);
  std::vector<PendingRef>& PendingRefs() { return _refs; }

 private:
  std::string _file;
  AssetCheck _assetCheck;
  std::string _error;
  std::vector<PendingRef> _refs;
};

}  // namespace tamo::engine
