/*
 * Turns messages, stacks, objects and exceptions into text for the logger, counting and cutting by
 * UTF-8 characters rather than bytes. The helpers keep no state, so the order of calls does not
 * matter. A separate check tells Debug::Break whether a debugger is attached.
 */
#include "game/core/DebugText.h"

#include <boost/core/demangle.hpp>
#include <boost/stacktrace.hpp>
#include <fstream>
#include <typeinfo>

#include "engine/scene/SceneObject.h"

namespace tamo::detail {
namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Frames of the stack capture itself and of the logger's entry points.
bool IsLoggerFrame(const std::string& name) {
  return name.find("tamo::Debug::") != std::string::npos ||
         name.find("tamo::detail::CallerStack") != std::string::npos ||
         name.find("boost::stacktrace::") != std::string::npos;
}

constexpr size_t MaxStackFrames = 48;

}  // namespace

size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += IsContinuationByte(c) ? 0 : 1;
  return count;
}

// Cuts only where a further character would begin. For "añb" (bytes 61 C3 B1 62) and a limit of 2,
// B1 is skipped, index 3 finds two seen, and the first three bytes are returned.
std::string CutToCharacters(std::string_view text, size_t maxCharacters) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsContinuationByte(text[i])) continue;
    if (seen == maxCharacters) return std::string(text.substr(0, i));
    ++seen;
  }
  return std::string(text);
}

std::string FormatText(fmt::string_view format, fmt::format_args args) noexcept {
  try {
    return fmt::vformat(format, args);
  } catch (const std::exception& error) {
    // Building the fallback text may itself run out of memory, and an exception leaving this
    // noexcept function would end the program.
    try {
      return std::string(format.data(), format.size()) + " (log format error: " + error.what() + ")";
    } catch (...) {
      return {};
    }
  }
}

std::string CallerStack() {
  boost::stacktrace::stacktrace stack;
  // The logger's frames sit on top; everything below the last of them is the caller's.
  size_t first = 0;
  // With logger frames at 2 to 4, first becomes 5 and the scan stops there. If the first 24 frames
  // hold none, first stays 0 and the listing starts at the top.
  for (size_t i = 0; i < stack.size() && i < 24; ++i) {
    if (IsLoggerFrame(stack[i].name()))
      first = i + 1;
    else if (first > 0)
      break;
  }
  std::string text;
  for (size_t i = first, n = 0; i < stack.size() && n < MaxStackFrames; ++i, ++n) {
    if (!text.empty()) text += '\n';
    text += fmt::format("{:2}# {}", n, boost::stacktrace::to_string(stack[i]));
  }
  return text;
}

std::string ContextName(const engine::Object* context) {
  if (!context) return {};
  if (auto* object = dynamic_cast<const engine::SceneObject*>(context)) return object->Name();
  if (auto* component = dynamic_cast<const engine::Component*>(context)) return component->Owner().Name();
  return {};
}

std::string ExceptionText(const std::exception& error) {
  return boost::core::demangle(typeid(error).name()) + ": " + error.what();
}

bool DebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    constexpr std::string_view Key = "TracerPid:";
    if (line.compare(0, Key.size(), Key) != 0) continue;
    std::string_view value = std::string_view(line).substr(Key.size());
    size_t digit = value.find_first_not_of(" \t");
    // Pids have no leading zero, so the first digit decides: 0 means no tracer, 412 means one.
    return digit != std::string_view::npos && value[digit] != '0';
  }
  return false;
}

}  // namespace tamo::detail
