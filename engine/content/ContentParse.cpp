/*
 * Turns the text of a content file into JSON and keeps the bookkeeping for reading it: readable
 * error positions, JSON-pointer paths, the first failure and the references still to be resolved.
 * A syntax error is reported through ParseContentJson's error string. Later failures go through
 * ParseContext::Fail, with a path that ChildPath extends at each step down the tree.
 */
#include "engine/content/ContentParse.h"

namespace tamo::engine {

// Escapes one character at a time, so the '~' of an inserted escape is not escaped again: key
// "a/b~c" becomes "a~1b~0c".
std::string ChildPath(const std::string& path, std::string_view key) {
  std::string out = path + "/";
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::string ChildPath(const std::string& path, size_t index) { return path + "/" + std::to_string(index); }

const char* JsonKindName(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::object:
      return "an object";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return "a number";
    default:
      return "an unsupported value";
  }
}

namespace {
// Line and column (both from 1) of a byte offset, as an editor shows them.
std::pair<size_t, size_t> LineAndColumn(const std::string& text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

// The reason part of the library's message, without its prefix and position.
std::string ParseReason(const std::string& what) {
  size_t at = what.find("column ");
  if (at != std::string::npos) {
    size_t colon = what.find(": ", at);
    if (colon != std::string::npos) return what.substr(colon + 2);
  }
  size_t bracket = what.find("] ");
  return bracket == std::string::npos ? what : what.substr(bracket + 2);
}
}  // namespace

std::optional<nlohmann::json> ParseContentJson(const std::string& text, const std::string& file,
                                               std::string& error) {
  // The library reports syntax errors by exception only; it stays inside this function.
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    size_t byte = e.byte > 0 ? e.byte - 1 : 0;
    auto [line, column] = LineAndColumn(text, byte);
    error = file + ": bad JSON at line " + std::to_string(line) + ", column " + std::to_string(column) +
            ": " + ParseReason(e.what());
  } catch (const nlohmann::json::exception& e) {
    error = file + ": bad JSON: " + ParseReason(e.what());
  }
  return std::nullopt;
}

// Returning false lets a reader write "return ctx.Fail(...)". An empty path stands for the
// document itself and is left out.
bool ParseContext::Fail(const std::string& path, const std::string& message) {
  if (_error.empty()) _error = path.empty() ? _file + ": " + message : _file + ": " + path + ": " + message;
  return false;
}

std::shared_ptr<RefSlot> ParseContext::AddRef(std::string id, std::string path, ComponentTest test,
                                              std::type_index type) {
  auto slot = std::make_shared<RefSlot>();
  // The slot is shared: ResolveRefs writes the node through this copy and the caller sees it
  // through the returned one.
  _refs.push_back({std::move(id), std::move(path), test, type, slot});
  return slot;
}

}  // namespace tamo::engine
