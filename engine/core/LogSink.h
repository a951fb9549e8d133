#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tamo::engine {

// The platform's message types, in the platform's order of severity.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

// One message as the platform log received it.
struct LogEntry {
  LogType type = LogType::Log;
  std::string text;
  std::string stackTrace;  // empty for plain info messages
  std::string context;     // name of the scene object the line is linked to, or empty
};

// The device's log: every line the runtime or the game writes ends here. The writer
// decides where lines go (stderr in the app, a capture in tests); listeners are told of
// every message that passed the filter, exceptions included.
class LogSink {
 public:
  using Writer = std::function<void(const LogEntry&)>;
  using Listener = std::function<void(const LogEntry&)>;

  LogSink();  // writes to stderr

  void SetWriter(Writer writer) { _writer = std::move(writer); }

  // Messages of the filter's type and more severe pass; exceptions always pass, and
  // the Exception filter lets everything through.
  void SetFilter(LogType filter) { _filter = filter; }
  LogType Filter() const { return _filter; }
  bool IsAllowed(LogType type) const;

  // Plain info messages carry no stack trace when this is off.
  void SetInfoStackTraces(bool on) { _infoStackTraces = on; }
  bool InfoStackTraces() const { return _infoStackTraces; }

  void Write(LogType type, std::string text, std::string context = {}, std::string stackTrace = {});

  // Listeners may write to the log themselves; such lines reach them again.
  int AddListener(Listener listener);
  void RemoveListener(int id);

  // The text form of one entry as a console shows it: "text  (context)" and the stack.
  static std::string Format(const LogEntry& entry);

 private:
  Writer _writer;
  LogType _filter = LogType::Exception;
  bool _infoStackTraces = true;
  std::vector<std::pair<int, Listener>> _listeners;
  int _nextListenerId = 1;
};

// Captures a sink's lines, for tests and tools.
class LogCapture {
 public:
  explicit LogCapture(LogSink& sink);
  const std::vector<LogEntry>& Entries() const { return _entries; }
  // Entries whose text contains the given piece.
  size_t Count(const std::string& piece) const;
  size_t Count(LogType type) const;
  void Clear() { _entries.clear(); }

 private:
  std::vector<LogEntry> _entries;
};

// Text from outside (a file, a caller, the network) with control, non-ASCII, quote and
// backslash bytes shown as \xNN, so the line that reports it stays one readable line.
std::string Printable(std::string_view text);
// Outside text for a log line: Printable, cut to its first `maxBytes` bytes, saying how long
// it was when cut, so what a peer sends cannot make the line long.
std::string OutsideText(std::string_view text, std::size_t maxBytes = 64);

}  // namespace tamo::engine
