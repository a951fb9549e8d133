// The host's frame time, memory and log while one joined client floods it with ordinary
// commands over real UDP on 127.0.0.1 and another plays, beside the same match idle. The
// flooder is the tamo-commandflood tool in a process of its own, so this process's memory is the
// host's (and the honest client's, which stays the same).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandFlood.h"
#include "app/GameDevice.h"
#include "engine/core/LogSink.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"

extern char** environ;

namespace tamo::app {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double FrameStep = 1.0 / 60.0;
constexpr int IdleFrames = 120;
constexpr int FloodFrames = 300;  // five seconds

double ResidentMegabytes() {
  long pages = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

Options PlayerOptions(NetRole role, std::uint64_t seed, const std::string& profile, std::uint16_t hostPort) {
  Options options = LoopbackOptions(role, profile, hostPort, TAMO_SOURCE_DIR "/content");
  options.seed = seed;
  return options;
}

// A host and an honest client in this process, stepped in real time (60 frames a second);
// only the host's steps are timed.
struct Match {
  Match() : host(PlayerOptions(NetRole::Host, 31, "bench-host", 0), {}, "") {
    std::string error;
    host.Begin(error);
    // What the host would write to its terminal: counted, not printed.
    host.runtime().Log().SetWriter([this](const engine::LogEntry& entry) {
      ++logLines;
      logBytes += engine::LogSink::Format(entry).size() + 1;
    });
    Until([&] {
      const engine::Scene* room = host.runtime().Scenes().GetSceneByName("TestRoom");
      return host.State() == RoleState::Running && room && room->isLoaded && host.PlayerCount() == 1;
    });
    honest =
        std::make_unique<GameDevice>(PlayerOptions(NetRole::Client, 32, "bench-honest", host.ListeningPort()),
                                     std::vector<std::string>{}, "");
    honest->Begin(error);
    Until([&] { return honest->Joined() && host.PlayerCount() == 2; });
  }
  ~Match() { host.runtime().Log().SetWriter({}); }

  // One frame of both devices, then a wait for the next frame's time; the host's step in ms.
  double Step() {
    auto start = Clock::now();
    host.Step(FrameStep);
    double hostMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (honest) honest->Step(FrameStep);
    _next = std::max(_next + std::chrono::microseconds(16667), Clock::now() - std::chrono::milliseconds(100));
    std::this_thread::sleep_until(_next);
    return hostMs;
  }
  template <class F>
  bool Until(F&& done, int maxFrames = 600) {
    for (int frame = 0; frame < maxFrames && !done(); ++frame) Step();
    return done();
  }

  GameDevice host;
  std::unique_ptr<GameDevice> honest;
  long logLines = 0;
  long logBytes = 0;

 private:
  Clock::time_point _next = Clock::now();
};

pid_t StartFlooder(std::uint16_t port, FloodCommand command, int perFrame) {
  std::vector<std::string> args{TAMO_COMMANDFLOOD,
                                "--connect",
                                "127.0.0.1:" + std::to_string(port),
                                "--command",
                                FloodCommandOption(command),
                                "--per-frame",
                                std::to_string(perFrame),
                                "--seconds",
                                std::to_string(FloodFrames * FrameStep + 1)};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawn(&pid, TAMO_COMMANDFLOOD, nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

void StopFlooder(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Arguments: the command (FloodCommand, or -1 for an idle match) and how many a frame.
void BM_HostUnderCommandFlood(benchmark::State& state) {
  const int commandIndex = static_cast<int>(state.range(0));
  const int perFrame = static_cast<int>(state.range(1));
  for (auto _ : state) {
    Match match;
    if (match.host.PlayerCount() != 2) {
      state.SkipWithError("the match did not come together");
      return;
    }
    for (int frame = 0; frame < IdleFrames; ++frame) match.Step();
    const double idleMb = ResidentMegabytes();
    pid_t flooder = -1;
    if (commandIndex >= 0) {
      flooder = StartFlooder(match.host.ListeningPort(), static_cast<FloodCommand>(commandIndex), perFrame);
      if (!match.Until([&] { return match.host.PlayerCount() == 3; })) {
        StopFlooder(flooder);
        state.SkipWithError("the flooder did not join");
        return;
      }
    }
    const long linesBefore = match.logLines, bytesBefore = match.logBytes;
    std::vector<double> hostMs;
    double peakMb = idleMb;
    double closedAfter = -1;
    auto start = Clock::now();
    for (int frame = 0; frame < FloodFrames; ++frame) {
      hostMs.push_back(match.Step());
      peakMb = std::max(peakMb, ResidentMegabytes());
      if (closedAfter < 0 && commandIndex >= 0 && match.host.PlayerCount() < 3)
        closedAfter = frame * FrameStep;
    }
    double wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    StopFlooder(flooder);
    double total = 0;
    for (double ms : hostMs) total += ms;
    std::sort(hostMs.begin(), hostMs.end());
    state.SetIterationTime(total / 1000.0);
    state.counters["host_ms_per_frame"] = total / static_cast<double>(hostMs.size());
    state.counters["host_ms_max"] = hostMs.back();
    // Game time over wall time for the flood's frames, paced at 60 a second.
    state.counters["real_time_pct"] = 100.0 * FloodFrames * FrameStep / wallSeconds;
    state.counters["idle_MB"] = idleMb;
    state.counters["growth_MB"] = peakMb - idleMb;
    state.counters["log_lines"] = static_cast<double>(match.logLines - linesBefore);
    state.counters["log_KB"] = static_cast<double>(match.logBytes - bytesBefore) / 1024.0;
    state.counters["flooder_closed_s"] = closedAfter;
    state.counters["honest_stayed"] = match.honest->Joined() && match.host.PlayerCount() >= 2 ? 1 : 0;
  }
}

void FloodCases(benchmark::internal::Benchmark* bench) {
  bench->Args({-1, 0});  // idle
  bench->Args({static_cast<int>(FloodCommand::Pause), 20});
  for (FloodCommand command : {FloodCommand::Pause, FloodCommand::Levelup, FloodCommand::AddSkill,
                               FloodCommand::SetPlayerId, FloodCommand::RemoveSkill, FloodCommand::SetState})
    bench->Args({static_cast<int>(command), 200});
  bench->Args({static_cast<int>(FloodCommand::AddSkill), 2000});
}

BENCHMARK(BM_HostUnderCommandFlood)
    ->Apply(FloodCases)
    ->ArgNames({"command", "per_frame"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamo::app
