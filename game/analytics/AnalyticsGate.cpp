/*
 * Filters analytics events by consent, groups them into sessions and appends each one as a line of
 * JSON to a local file. The static senders find the current Runtime, do nothing when there is
 * none, and hand their parameters to Record, which does the checking, counting and writing.
 * Switches, user id and counters sit in an AnalyticsState among the Runtime's services, so each
 * device has its own.
 */
#include "game/analytics/AnalyticsGate.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/prefs/PreferencesStore.h"
#include "game/settings/SettingsManager.h"

namespace tamo {

using engine::LogType;
using engine::Runtime;

namespace {

// Per-device state of the gate.
struct AnalyticsState {
  // Holds the defaults that apply until a setter changes them. Session 0 means that no event has
  // passed yet, so the first recorded event belongs to session 1.
  bool collectionEnabled = true;
  std::string userId;
  double idleTimeout = 30 * 60;
  int session = 0;
  double lastEventTime = 0;
  int recorded = 0;
  bool reportedWriteFailure = false;
};

std::string ParameterName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == ' ') c = '_';
  return out;
}

void Record(Runtime& runtime, std::string_view event, nlohmann::json parameters) {
  // This check comes before any state changes, so a refused event neither counts nor keeps a
  // session alive.
  if (!Analytics::IsAllowed(runtime)) return;
  AnalyticsState& state = runtime.GetServices().Get<AnalyticsState>();
  double now = runtime.Clock().RealtimeSinceStartup();
  // With the default time-out of 1800 seconds, an event at 100 followed by one at 1900 stays in
  // the same session, since the gap must exceed the limit, while a next one at 1901 would start
  // another.
  if (state.session == 0 || now - state.lastEventTime > state.idleTimeout) ++state.session;
  state.lastEventTime = now;

  nlohmann::json record = {{"event", std::string(event)},
                           {"user", state.userId},
                           {"session", state.session},
                           {"time", now},
                           {"parameters", std::move(parameters)}};
  std::filesystem::path file = Analytics::LogFile(runtime);
  // Counted before the file is tried, so RecordedCount includes events that had no file to go to
  // or whose write failed.
  ++state.recorded;
  if (file.empty()) return;
  // The error code keeps a failed directory creation from throwing; if the folder is unusable, the
  // stream check below notices it.
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::app);
  // Texts come from UI records; invalid UTF-8 is replaced rather than thrown on.
  out << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  out.flush();
  // Warns once per device, so an unwritable file does not fill the log with a line per event.
  if (!out && !state.reportedWriteFailure) {
    state.reportedWriteFailure = true;
    runtime.Log().Write(LogType::Warning, "Analytics: cannot write " + file.string());
  }
}

Runtime* Current() { return Runtime::CurrentOrNull(); }

}  // namespace

bool Analytics::IsAllowed(Runtime& runtime) {
  const SettingsManager* settings = SettingsManager::Instance(runtime);
  const AnalyticsState* state = runtime.GetServices().Find<AnalyticsState>();
  // Missing state means nothing was switched off, so collection counts as enabled, matching the
  // default in AnalyticsState.
  bool collecting = !state || state->collectionEnabled;
  return settings && settings->AllowAnalytics && collecting;
}

std::filesystem::path Analytics::LogFile(Runtime& runtime) {
  const std::filesystem::path& prefs = runtime.Prefs().File();
  return prefs.empty() ? std::filesystem::path{} : prefs.parent_path() / "analytics.jsonl";
}

int Analytics::RecordedCount(Runtime& runtime) {
  const AnalyticsState* state = runtime.GetServices().Find<AnalyticsState>();
  return state ? state->recorded : 0;
}

void Analytics::SendEvent(std::string_view name, std::string_view parameter1, std::string_view value1,
                          std::string_view parameter2, std::string_view value2) {
  if (Runtime* runtime = Current())
    Record(*runtime, name,
           {{ParameterName(parameter1), std::string(value1)}, {ParameterName(parameter2), std::string(value2)}});
}

void Analytics::SendUiCommand(std::string_view methodName, std::string_view callerName,
                              std::string_view parameters, std::string_view promptTarget) {
  if (Runtime* runtime = Current())
    Record(*runtime, "InputEvent",
           {{"methodName", std::string(methodName)},
            {"callerName", std::string(callerName)},
            {"parameters", std::string(parameters)},
            {"promptTarget", std::string(promptTarget)}});
}

void Analytics::SetCollectionEnabled(bool enabled) {
  if (Runtime* runtime = Current()) runtime->GetServices().Get<AnalyticsState>().collectionEnabled = enabled;
}

void Analytics::SetUserId(std::string userId) {
  if (Runtime* runtime = Current()) runtime->GetServices().Get<AnalyticsState>().userId = std::move(userId);
}

void Analytics::SetIdleTimeout(double seconds) {
  if (Runtime* runtime = Current()) runtime->GetServices().Get<AnalyticsState>().idleTimeout = seconds;
}

}  // namespace tamo
