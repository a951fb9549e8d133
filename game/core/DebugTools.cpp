// Debug's assertions, break, debug lines and statistics hooks.
#include <algorithm>
#include <csignal>

#include "engine/core/Runtime.h"
#include "game/core/Debug.h"

namespace tamo {
namespace {

bool IsActive(const DebugLine& line, const engine::FrameClock& clock) {
  return line.frame == clock.FrameCount() || clock.Time() <= line.expiresAt;
}

}  // namespace

void Debug::Assert(bool condition) {
  if (LogLevel() > 3 && !condition) throw AssertionFailed();
}

void Debug::Break() {
  if (LogLevel() <= 3) return;
  // Without a debugger SIGTRAP would kill the process, so an unattended run goes on.
  if (detail::DebuggerAttached()) std::raise(SIGTRAP);
}

void Debug::DrawLine(engine::Vector3 start, engine::Vector3 end, engine::Color color, float duration, bool depthTest) {
  engine::Runtime& runtime = engine::Runtime::current();
  DebugState& state = runtime.GetServices().Get<DebugState>();
  if (!state.DrawLines) return;
  const engine::FrameClock& clock = runtime.Clock();
  double expiresAt = duration > 0 ? clock.Time() + duration : clock.Time() - 1;
  state.lines.push_back({start, end, color, expiresAt, clock.FrameCount(), depthTest});
  // Nothing may be reading the lines (no renderer): drop the expired ones now and then.
  if (state.lines.size() >= state.pruneLinesAt) {
    std::erase_if(state.lines, [&clock](const DebugLine& line) { return !IsActive(line, clock); });
    state.pruneLinesAt = std::max<size_t>(64, state.lines.size() * 2);
  }
}

void Debug::DrawRay(engine::Vector3 start, engine::Vector3 dir, engine::Color color, float duration, bool depthTest) {
  DrawLine(start, start + dir, color, duration, depthTest);
}

std::vector<DebugLine> Debug::ActiveLines() {
  engine::Runtime& runtime = engine::Runtime::current();
  DebugState& state = runtime.GetServices().Get<DebugState>();
  const engine::FrameClock& clock = runtime.Clock();
  std::erase_if(state.lines, [&clock](const DebugLine& line) { return !IsActive(line, clock); });
  return state.lines;
}

void Debug::Gauge(std::string_view, float, double, const std::vector<std::string>&) {}
void Debug::IncrementCounter(std::string_view, int) {}
void Debug::FlushLogs() {}

}  // namespace tamo
