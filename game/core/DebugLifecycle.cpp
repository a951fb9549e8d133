// Debug's start-up, the quitting flags and the failure policy.
#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "game/core/Debug.h"

namespace tamo {

void Debug::Initialize() {
  engine::Runtime& runtime = engine::Runtime::current();
  InitQuit(runtime);
  SetLogLevel(0);
  DebugState& state = runtime.GetServices().Get<DebugState>();
  if (!state._IsInitialized) {
    runtime.Log().Write(engine::LogType::Log, "Enabled exception handling");
    state._IsInitialized = true;
    engine::Runtime* owner = &runtime;
    state.logListener = runtime.Log().AddListener([owner](const engine::LogEntry& entry) {
      HandleException(*owner, entry.text, entry.stackTrace, entry.type);
    });
  }
  runtime.Log().SetInfoStackTraces(false);
}

void Debug::InitQuit(engine::Runtime& runtime) {
  DebugState& state = runtime.GetServices().Get<DebugState>();
  if (state._IsQuitInitialized) return;
  state._IsQuitInitialized = true;
  engine::Runtime* owner = &runtime;
  state.quittingListener = runtime.Device().AddQuittingListener([owner] {
    // The platform may announce quitting outside a frame; the callbacks still see their device.
    engine::Runtime::Scope scope(*owner);
    DebugState* quitting = owner->GetServices().Find<DebugState>();
    if (!quitting) return;
    quitting->_ApplicationIsQuitting = true;
    if (quitting->OnApplicationQuit.Empty()) return;
    // One failing callback must not keep the others from running.
    quitting->OnApplicationQuit.Invoke([owner](const std::function<void()>& callback) { owner->Guard(callback); });
  });
}

void Debug::HandleException(const std::string& condition, const std::string& stackTrace, engine::LogType type) {
  HandleException(engine::Runtime::current(), condition, stackTrace, type);
}

void Debug::HandleException(engine::Runtime& runtime, const std::string& condition, const std::string& stackTrace,
                            engine::LogType type) {
  if (type != engine::LogType::Exception) return;
  // Found rather than made: the device may be tearing its services down.
  DebugState* state = runtime.GetServices().Find<DebugState>();
  if (!state || state->_IsQuittingToException) return;
  state->_IsQuittingToException = true;
  // This error line comes back through the listener and is ignored there for its type.
  runtime.Log().Write(engine::LogType::Error, std::string(ErrorPrefix) + condition + "\n" + stackTrace);
  runtime.Device().RequestQuit(1);
}

std::string Debug::GetServerLogFile() {
  const std::vector<std::string>& args = engine::Runtime::current().Device().CommandLineArgs();
  auto has = [&args](std::string_view flag) { return std::find(args.begin(), args.end(), flag) != args.end(); };
  if (has(MasterServerFlag)) return "masterserver.log";
  if (has(SpawnerFlag)) return "spawner.log";
  return "gameserver.log";
}

}  // namespace tamo
