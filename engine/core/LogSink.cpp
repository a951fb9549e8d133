/*
 * Passes each entry that clears the filter to the writer first, then to the listeners in the order
 * they were added, all within the Write call. LogCapture takes over a sink's writer to keep
 * entries in memory and count them. Printable and OutsideText make foreign bytes fit for such
 * lines.
 */
#include "engine/core/LogSink.h"

#include <cstdio>

namespace tamo::engine {

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error:
      return "error";
    case LogType::Assert:
      return "assert";
    case LogType::Warning:
      return "warning";
    case LogType::Log:
      return "log";
    case LogType::Exception:
      return "exception";
  }
  return "log";
}

LogSink::LogSink()
    : _writer([](const LogEntry& entry) {
        std::string line = Format(entry);
        std::fprintf(stderr, "%s\n", line.c_str());
      }) {}

bool LogSink::IsAllowed(LogType type) const {
  // Exception has the highest number, so the comparison below would rank it as least severe; it is
  // settled first. With the Warning filter (2), Assert (1) passes and Log (3) does not.
  if (type == LogType::Exception || _filter == LogType::Exception) return true;
  return static_cast<int>(type) <= static_cast<int>(_filter);
}

void LogSink::Write(LogType type, std::string text, std::string context, std::string stackTrace) {
  if (!IsAllowed(type)) return;
  if (type == LogType::Log && !_infoStackTraces) stackTrace.clear();
  LogEntry entry{type, std::move(text), std::move(stackTrace), std::move(context)};
  if (_writer) _writer(entry);
  // A listener may add or remove listeners while being told; walk a copy.
  auto listeners = _listeners;
  for (auto& [id, listener] : listeners) listener(entry);
}

int LogSink::AddListener(Listener listener) {
  int id = _nextListenerId++;
  _listeners.emplace_back(id, std::move(listener));
  return id;
}

void LogSink::RemoveListener(int id) {
  std::erase_if(_listeners, [id](const auto& pair) { return pair.first == id; });
}

std::string LogSink::Format(const LogEntry& entry) {
  std::string line = entry.text;
  if (!entry.context.empty()) line += "  (" + entry.context + ")";
  if (!entry.stackTrace.empty()) line += "\n" + entry.stackTrace;
  return line;
}

LogCapture::LogCapture(LogSink& sink) {
  // Replaces the sink's writer with one that holds `this`, so the capture must outlive every later
  // Write that still uses it.
  sink.SetWriter([this](const LogEntry& entry) { _entries.push_back(entry); });
}

size_t LogCapture::Count(const std::string& piece) const {
  size_t n = 0;
  for (const auto& e : _entries) n += e.text.find(piece) != std::string::npos ? 1 : 0;
  return n;
}

size_t LogCapture::Count(LogType type) const {
  size_t n = 0;
  for (const auto& e : _entries) n += e.type == type ? 1 : 0;
  return n;
}

std::string Printable(std::string_view text) {
  constexpr char Digits[] = "0123456789abcdef";
  std::string out;
  for (char c : text) {
    // A plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
    // index outside Digits.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f || c == '"' || c == '\\') {
      out += "\\x";
      out += Digits[u >> 4];
      out += Digits[u & 0x0f];
    } else {
      out += c;
    }
  }
  return out;
}

std::string OutsideText(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return Printable(text);
  // The limit counts input bytes. Escaping can turn one into four characters, so 64 bytes may
  // print as 256 plus the suffix.
  return Printable(text.substr(0, maxBytes)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace tamo::engine
