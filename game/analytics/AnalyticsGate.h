#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// The one way the game's analytics events leave game code. Events pass only while the
// player allows analytics (the settings manager's AllowAnalytics; no manager, no
// consent) and collection is switched on. What passes is appended to a local JSON-lines
// file in the profile's folder ("analytics.jsonl"); nothing leaves the machine.
//
// Each record: {"event", "user", "session", "time", "parameters": {...}}. A session ends
// when no event came for the idle time-out; the next event starts a new one.
class Analytics {
 public:
  // An event with two named text parameters; blanks in a parameter name become "_".
  static void SendEvent(std::string_view name, std::string_view parameter1, std::string_view value1,
                        std::string_view parameter2, std::string_view value2);
  // A UI command as the dispatcher ran it: "InputEvent" with its four fields.
  static void SendUiCommand(std::string_view methodName, std::string_view callerName,
                            std::string_view parameters, std::string_view promptTarget);
  static void SetCollectionEnabled(bool enabled);
  static void SetUserId(std::string userId);
  static void SetIdleTimeout(double seconds);

  // Where this device's records go: beside its preferences file, or nowhere when the
  // preferences live in memory.
  static std::filesystem::path LogFile(engine::Runtime& runtime);
  // Whether an event sent now would be recorded.
  static bool IsAllowed(engine::Runtime& runtime);
  static int RecordedCount(engine::Runtime& runtime);
};

}  // namespace tamo
