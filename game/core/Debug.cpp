// The logging calls of Debug: gates, prefixes and the length cap.
#include "game/core/Debug.h"

#include "engine/core/Runtime.h"

namespace tamo {
namespace {

using engine::LogType;

DebugState& State(engine::Runtime& runtime) { return runtime.GetServices().Get<DebugState>(); }
// The forms without a runtime act on whichever one is current, so they must be called within the
// right device's scope.
DebugState& State() { return State(engine::Runtime::current()); }
engine::LogSink& Sink() { return engine::Runtime::current().Log(); }

// The device log's filter for a level set through the setter.
LogType FilterForLevel(int level) {
  switch (level) {
    case -1:
      return LogType::Exception;
    case 0:
      return LogType::Error;
    case 1:
      return LogType::Assert;
    case 2:
      return LogType::Warning;
    case 3:
      return LogType::Log;
    case 4:
      return LogType::Exception;
    // Levels outside -1 to 4 filter as 3 does.
    default:
      return LogType::Log;
  }
}

constexpr size_t MaxLength = static_cast<size_t>(Debug::MAX_LENGTH);

}  // namespace

engine::Runtime& Debug::Current() { return engine::Runtime::current(); }

int Debug::LogLevel() { return State()._LogLevel; }
int Debug::LogLevel(engine::Runtime& runtime) { return State(runtime)._LogLevel; }

// The level is kept in two forms, the number as given for LogLevel to return and the filter
// derived from it: 2 is stored as 2 and sets Warning. Changing only one would let them disagree.
void Debug::SetLogLevel(int level) {
  State()._LogLevel = level;
  Sink().SetFilter(FilterForLevel(level));
}

bool Debug::ApplicationIsQuitting() {
  const DebugState& state = State();
  return state._ApplicationIsQuitting || state._IsQuittingToException;
}

int Debug::SpawnId() { return State().SpawnId; }
void Debug::SetSpawnId(int id) { State().SpawnId = id; }
bool Debug::DrawLines() { return State().DrawLines; }
void Debug::SetDrawLines(bool on) { State().DrawLines = on; }
QuitCallbacks& Debug::OnApplicationQuit() { return State().OnApplicationQuit; }

// Missing text writes nothing, while an empty string still writes the prefix. Text over the cap is
// either dropped whole or cut, as `dropOverLong` says; text of exactly MaxLength characters passes
// whole. The prefix is not counted, so a written line can be longer than the cap.
void Debug::WriteLog(engine::Runtime& runtime, std::optional<std::string> text, const engine::Object* context,
                     bool dropOverLong) {
  if (!text) return;
  if (dropOverLong) {
    if (detail::CharacterCount(*text) > MaxLength) return;
    WriteRaw(runtime, LogType::Log, std::string(InfoPrefix) + *text, context);
    return;
  }
  WriteRaw(runtime, LogType::Log, std::string(InfoPrefix) + detail::CutToCharacters(*text, MaxLength),
           context);
}

// Over-long warnings are cut, never dropped, and the cut line is written without its context
// object.
void Debug::WriteWarning(engine::Runtime& runtime, std::optional<std::string> text,
                         const engine::Object* context) {
  if (!text) return;
  if (detail::CharacterCount(*text) > MaxLength) {
    WriteRaw(runtime, LogType::Warning,
             std::string(WarningPrefix) + detail::CutToCharacters(*text, MaxLength), nullptr);
    return;
  }
  WriteRaw(runtime, LogType::Warning, std::string(WarningPrefix) + *text, context);
}

// Errors have no length cap. At depth 0 the caller's stack is added to the text itself on a new
// line; at other depths the text goes out without it.
void Debug::WriteError(engine::Runtime& runtime, std::optional<std::string> text,
                       const engine::Object* context, int depth) {
  if (!text) return;
  std::string line = std::string(ErrorPrefix) + *text;
  if (depth == 0) {
    line += '\n';
    line += detail::CallerStack();
  }
  WriteRaw(runtime, LogType::Error, std::move(line), context);
}

void Debug::WriteRaw(engine::Runtime& runtime, LogType type, std::string text,
                     const engine::Object* context) {
  runtime.Log().Write(type, std::move(text), detail::ContextName(context));
}

// Goes straight to the current runtime's sink with no prefix, and hands over the stack as a
// separate argument, not as part of the text as WriteError does.
void Debug::LogException(const std::exception& error, const engine::Object* context) {
  Sink().Write(LogType::Exception, detail::ExceptionText(error), detail::ContextName(context),
               detail::CallerStack());
}

void Debug::LogException(std::exception_ptr error, const engine::Object* context) {
  // Rethrowing a null exception_ptr is undefined behaviour, so it has to be turned away first.
  if (!error) return;
  try {
    // An exception_ptr cannot be inspected directly; rethrowing it lets the handlers below sort it
    // by type.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    LogException(e, context);
  } catch (...) {
    // A thrown value that is not a std::exception, such as an int, has no message to read, so a
    // fixed text stands for it.
    Sink().Write(LogType::Exception, "unknown exception", detail::ContextName(context),
                 detail::CallerStack());
  }
}

}  // namespace tamo
