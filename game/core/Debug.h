#pragma once

#include <fmt/format.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/LogSink.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "game/core/DebugState.h"
#include "game/core/DebugText.h"

namespace tamo::engine {
class Object;
class Runtime;
}  // namespace tamo::engine

namespace tamo {

// What a failed Debug::Assert raises.
class AssertionFailed : public std::logic_error {
 public:
  AssertionFailed() : std::logic_error("Assertion failed") {}
};

// The game's logging facade on the device log: a verbosity level that gates each kind
// of message, fixed prefixes, a length cap on info and warning texts, and the failure
// policy (the first exception that reaches the log is logged once more as an error and
// ends the program with a failure exit code).
//
// Every function works on the runtime stepping on this thread (Runtime::current()); the
// state lives in that runtime's DebugState. A context is the object a line is linked to;
// the log shows its scene object's name beside the line.
//
// Levels: -1 nothing gated; 0 and 1 errors; 2 warnings too; 3 and above info too;
// above 3 Assert and Break are active.
class Debug {
 public:
  Debug() = delete;

  // Longest info or warning text, in characters.
  static constexpr int MAX_LENGTH = 1000;
  static constexpr std::string_view InfoPrefix = "LOG_INFO ";
  static constexpr std::string_view WarningPrefix = "LOG_WARNING ";
  static constexpr std::string_view ErrorPrefix = "LOG_ERROR ";

  // Server processes are told their role by one of these whole arguments.
  static constexpr std::string_view MasterServerFlag = "-masterserver";
  static constexpr std::string_view SpawnerFlag = "-spawner";

  // Subscribes the quitting notification and the exception policy (each only once per
  // runtime), sets level 0 and turns stack traces off for plain info messages. The
  // game's set-up (InstallGame) runs it for every runtime.
  static void Initialize();

  // The setter also sets the device log's filter: -1 exception, 0 error, 1 assert,
  // 2 warning, 3 log, 4 exception, anything else log.
  static int LogLevel();
  static int LogLevel(engine::Runtime& runtime);
  static void SetLogLevel(int level);

  static bool ApplicationIsQuitting();
  static constexpr bool isDebugBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
  }
  static int SpawnId();
  static void SetSpawnId(int id);
  static bool DrawLines();
  static void SetDrawLines(bool on);
  // Run once, after the quitting flag is set, when the program starts quitting.
  static QuitCallbacks& OnApplicationQuit();

  // Info, cut to MAX_LENGTH characters. A missing message (null, empty optional) writes
  // nothing, here and in every other call.
  //
  // Each call has a form that names the device (where game code holds it) and one that
  // logs to the device stepping on this thread.
  template <class M>
  static void Log(engine::Runtime& runtime, const M& message) {
    if (LogLevel(runtime) <= 2) return;
    WriteLog(runtime, detail::SafeMessageText(message), nullptr, false);
  }
  template <class M>
  static void Log(const M& message) {
    Log(Current(), message);
  }
  // Info linked to `context`; a message longer than MAX_LENGTH is dropped, not cut.
  template <class M>
  static void Log(engine::Runtime& runtime, const M& message, const engine::Object* context) {
    if (LogLevel(runtime) <= 2) return;
    WriteLog(runtime, detail::SafeMessageText(message), context, true);
  }
  template <class M>
  static void Log(const M& message, const engine::Object* context) {
    Log(Current(), message, context);
  }
  // The device log's formatted info: no prefix, no cap. A format that turns out wrong at run
  // time (fmt::runtime) writes the format and the problem instead: logging never throws.
  template <class... Args>
  static void LogFormat(fmt::format_string<Args...> format, Args&&... args) {
    if (LogLevel() <= 2) return;
    WriteRaw(Current(), engine::LogType::Log,
             detail::FormatText(fmt::string_view(format), fmt::make_format_args(args...)), nullptr);
  }

  // Warnings are cut to MAX_LENGTH characters; a cut one loses its context.
  template <class M>
  static void LogWarning(engine::Runtime& runtime, const M& message,
                         const engine::Object* context = nullptr) {
    if (LogLevel(runtime) <= 1) return;
    WriteWarning(runtime, detail::SafeMessageText(message), context);
  }
  template <class M>
  static void LogWarning(const M& message, const engine::Object* context = nullptr) {
    LogWarning(Current(), message, context);
  }

  // Errors are never cut. With depth 0 the caller's call stack follows the message
  // after a line break; any other depth writes the message alone.
  template <class M>
  static void LogError(engine::Runtime& runtime, const M& message, int depth = 0) {
    if (LogLevel(runtime) < 0) return;
    WriteError(runtime, detail::SafeMessageText(message), nullptr, depth);
  }
  template <class M>
  static void LogError(engine::Runtime& runtime, const M& message, const engine::Object* context,
                       int depth = 0) {
    if (LogLevel(runtime) < 0) return;
    WriteError(runtime, detail::SafeMessageText(message), context, depth);
  }
  template <class M>
  static void LogError(const M& message, int depth = 0) {
    LogError(Current(), message, depth);
  }
  template <class M>
  static void LogError(const M& message, const engine::Object* context, int depth = 0) {
    LogError(Current(), message, context, depth);
  }
  template <class... Args>
  static void LogErrorFormat(fmt::format_string<Args...> format, Args&&... args) {
    if (LogLevel() < 0) return;
    WriteRaw(Current(), engine::LogType::Error,
             detail::FormatText(fmt::string_view(format), fmt::make_format_args(args...)), nullptr);
  }
  template <class... Args>
  static void LogErrorFormat(const engine::Object* context, fmt::format_string<Args...> format,
                             Args&&... args) {
    if (LogLevel() < 0) return;
    WriteRaw(Current(), engine::LogType::Error,
             detail::FormatText(fmt::string_view(format), fmt::make_format_args(args...)), context);
  }

  // These two write whatever the level.
  template <class M>
  static void LogErrorInConsole(const M& errorMessage, const engine::Object* context = nullptr) {
    if (auto text = detail::SafeMessageText(errorMessage))
      WriteRaw(Current(), engine::LogType::Error, std::move(*text), context);
  }
  // The exception goes to the log as an exception message, so the failure policy sees it.
  static void LogException(const std::exception& error, const engine::Object* context = nullptr);
  static void LogException(std::exception_ptr error, const engine::Object* context = nullptr);

  // Above level 3: a false condition raises AssertionFailed.
  static void Assert(bool condition);
  // Above level 3: stops in the debugger when one is attached.
  static void Break();

  // Kept for a renderer while DrawLines is on; a duration of 0 draws for one frame.
  static void DrawLine(engine::Vector3 start, engine::Vector3 end,
                       engine::Color color = engine::Color::White(), float duration = 0,
                       bool depthTest = true);
  static void DrawRay(engine::Vector3 start, engine::Vector3 dir,
                      engine::Color color = engine::Color::White(), float duration = 0,
                      bool depthTest = true);
  // The lines to draw this frame.
  static std::vector<DebugLine> ActiveLines();

  // Statistics hooks and the flush of a buffered log: this build has neither.
  static void Gauge(std::string_view statName, float value, double sampleRate = 1.0,
                    const std::vector<std::string>& tags = {});
  static void IncrementCounter(std::string_view statName, int value = 1);
  static void FlushLogs();

  // "masterserver.log" with MasterServerFlag among the arguments, else "spawner.log"
  // with SpawnerFlag, else "gameserver.log".
  static std::string GetServerLogFile();

  // The failure policy, told of every message that reaches the log.
  static void HandleException(const std::string& condition, const std::string& stackTrace,
                              engine::LogType type);

 private:
  static void InitQuit(engine::Runtime& runtime);
  static void HandleException(engine::Runtime& runtime, const std::string& condition,
                              const std::string& stackTrace, engine::LogType type);
  static engine::Runtime& Current();
  static void WriteLog(engine::Runtime& runtime, std::optional<std::string> text,
                       const engine::Object* context, bool dropOverLong);
  static void WriteWarning(engine::Runtime& runtime, std::optional<std::string> text,
                           const engine::Object* context);
  static void WriteError(engine::Runtime& runtime, std::optional<std::string> text,
                         const engine::Object* context, int depth);
  static void WriteRaw(engine::Runtime& runtime, engine::LogType type, std::string text,
                       const engine::Object* context);
};

}  // namespace tamo
