// The failure policy, the quitting flags, the server log name and debug lines.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "game/core/Debug.h"
#include "game/core/GameEvent.h"
#include "game/core/GameSetup.h"
#include "tests/game/core/CoreTestSupport.h"

namespace tamo {
namespace {

using engine::LogType;

// Its exception leaves Update itself, so the runtime has to catch it around the behaviour call and
// can meet it again in the next frame.
class ThrowingBehaviour : public engine::Behaviour {
 public:
  void Update() override { throw std::runtime_error("update failed"); }
};

// The first resume throws, and a coroutine that lets an exception out is finished, so each routine
// started from this gives one exception however long the loop could run.
engine::Routine ThrowingRoutine() {
  for (;;) {
    co_await engine::NextFrame();
    throw std::runtime_error("routine failed");
  }
}

// Ways an exception reaches the runtime's frame: each arms one that throws every frame.
struct FailureSource {
  const char* name;
  const char* condition;
  void (*arm)(engine::Runtime&);
};

// Each condition is the exception's type name, a colon and its message, which is the text the
// policy must print after "LOG_ERROR ". The conditions differ, so a passing case shows that its
// own source was the one reported.
const FailureSource Sources[] = {
    {"behaviour", "std::runtime_error: update failed",
     [](engine::Runtime& rt) { rt.CreateObject("Faulty")->AddComponent<ThrowingBehaviour>(); }},
    {"routine", "std::runtime_error: routine failed",
     [](engine::Runtime& rt) {
       // Two of them, so a second exception follows the first in the same frame.
       rt.StartRoutine(ThrowingRoutine(), engine::Segment::Update);
       rt.StartRoutine(ThrowingRoutine(), engine::Segment::Update);
     }},
    {"bus listener", "std::logic_error: listener failed",
     [](engine::Runtime& rt) {
       // The GameEvent calls below name no device, so they act on the runtime this scope makes
       // current.
       engine::Runtime::Scope scope(rt);
       GameEvent::RegisterToEvent("Tick", EventCallback("fails", [](const std::any&) {
                                    throw std::logic_error("listener failed");
                                  }));
       // Raising "Tick" from within its own dispatch queues the event again, so the throwing
       // listener above is called in later frames too, not just for the single event raised below.
       GameEvent::RegisterToEvent("Tick", EventCallback("raises again", [](const std::any&) {
                                    GameEvent::TriggerEvent("Tick");
                                  }));
       GameEvent::TriggerEvent("Tick");
     }},
};

class FailurePolicyTest : public testing::RuntimeTest, public ::testing::WithParamInterface<FailureSource> {};

// The game is installed before the source is armed, so the policy is in place for the very first
// exception. The counting probe runs beside the failing source and shows whether later frames
// still reach other behaviours.
TEST_P(FailurePolicyTest, FirstExceptionLogsOneErrorAndAsksToQuit) {
  InstallGame(runtime);
  int frames = 0;
  MakeProbe("Counter")->onUpdate = [&] { ++frames; };
  GetParam().arm(runtime);
  StepFrames(6);

  // One error line means something only if there was more than one exception to report, so this
  // precondition is checked first.
  EXPECT_GE(capture.Count(LogType::Exception), 2u) << "the source must fail more than once";
  std::vector<engine::LogEntry> errors = Lines(LogType::Error);
  ASSERT_EQ(errors.size(), 1u);
  // With a start position of 0, rfind can match only at the beginning, so a result of 0 means
  // "starts with". For the behaviour source the text must start with "LOG_ERROR
  // std::runtime_error: update failed" and a line break.
  EXPECT_EQ(errors[0].text.rfind("LOG_ERROR " + std::string(GetParam().condition) + "\n", 0), 0u) << errors[0].text;
  // The stack of the place that caught it follows the condition.
  EXPECT_GT(errors[0].text.size(), std::string("LOG_ERROR ").size() + std::string(GetParam().condition).size() + 1);
  EXPECT_TRUE(runtime.Device().QuitRequested());
  EXPECT_EQ(runtime.Device().ExitCode(), 1);
  EXPECT_TRUE(Debug::ApplicationIsQuitting());
  EXPECT_EQ(frames, 6) << "the runtime keeps stepping";
}

INSTANTIATE_TEST_SUITE_P(Sources, FailurePolicyTest, ::testing::ValuesIn(Sources),
                         [](const ::testing::TestParamInfo<FailureSource>& param) {
                           std::string name = param.param.name;
                           // GoogleTest refuses spaces in parameter names, so "bus listener"
                           // becomes "buslistener".
                           std::erase(name, ' ');
                           return name;
                         });

class DebugPolicyTest : public testing::RuntimeTest {};

// Reporting straight to the runtime takes frames and sources out of the picture: what is left is
// that the policy acts on the first exception and stays silent after it.
TEST_F(DebugPolicyTest, TwoExceptionsInARowGiveOneErrorLineAndOneQuitRequest) {
  InstallGame(runtime);
  runtime.ReportException(std::make_exception_ptr(std::runtime_error("first")));
  ASSERT_EQ(capture.Count("LOG_ERROR "), 1u);
  EXPECT_EQ(capture.Count("LOG_ERROR std::runtime_error: first\n"), 1u);
  ASSERT_TRUE(runtime.Device().QuitRequested());

  runtime.ReportException(std::make_exception_ptr(std::runtime_error("second")));
  EXPECT_EQ(capture.Count("LOG_ERROR "), 1u);
  // The second exception is still logged as an exception; only the policy's own error line is held
  // back.
  EXPECT_EQ(capture.Count(LogType::Exception), 2u);
}

// InstallGame is left out on purpose here: the runtime logs the exception by itself, while the
// error line, the quit request and the quitting flag all depend on the set-up.
TEST_F(DebugPolicyTest, WithoutInitializeAnExceptionEndsNothing) {
  runtime.ReportException(std::make_exception_ptr(std::runtime_error("early")));
  EXPECT_EQ(capture.Count(LogType::Exception), 1u);
  EXPECT_EQ(capture.Count("LOG_ERROR "), 0u);
  EXPECT_FALSE(runtime.Device().QuitRequested());
  EXPECT_FALSE(Debug::ApplicationIsQuitting());
}

TEST_F(DebugPolicyTest, OnlyExceptionMessagesTriggerThePolicy) {
  InstallGame(runtime);
  Debug::SetLogLevel(4);
  Debug::LogError("expected problem");
  Debug::LogErrorInConsole("console problem");
  runtime.Log().Write(LogType::Assert, "assert");
  // The same entry point is called with two log types. The type decides, not the wording: Error
  // leaves the quit request unset, Exception sets it.
  Debug::HandleException("not an exception", "", LogType::Error);
  EXPECT_FALSE(runtime.Device().QuitRequested());
  Debug::HandleException("direct", "at somewhere", LogType::Exception);
  // Condition and stack are joined by one line break, so "direct" and "at somewhere" give
  // "LOG_ERROR direct", then "at somewhere" on the next line.
  EXPECT_EQ(capture.Count("LOG_ERROR direct\nat somewhere"), 1u);
  EXPECT_TRUE(runtime.Device().QuitRequested());
}

TEST_F(DebugPolicyTest, LogExceptionGoesThroughThePolicy) {
  InstallGame(runtime);
  Debug::LogException(std::out_of_range("index 9"));
  EXPECT_EQ(capture.Count("LOG_ERROR std::out_of_range: index 9\n"), 1u);
  EXPECT_EQ(runtime.Device().ExitCode(), 1);
}

TEST_F(DebugPolicyTest, QuittingNotificationSetsTheFlagAndRunsEachCallbackOnce) {
  InstallGame(runtime);
  InstallGame(runtime);  // a second set-up subscribes nothing twice
  std::vector<std::string> ran;
  bool flagSeen = false;
  Debug::OnApplicationQuit().Add([&] {
    // Reading the flag inside the callback checks the order: it must already be set when the
    // callbacks run, so that they can tell a shutdown from normal play.
    flagSeen = Debug::ApplicationIsQuitting();
    ran.push_back("first");
  });
  // It sits between "first" and "last", so "last" can run only if an exception in one callback
  // does not stop those after it.
  Debug::OnApplicationQuit().Add([&] { throw std::runtime_error("quit callback failed"); });
  int removed = Debug::OnApplicationQuit().Add([&] { ran.push_back("removed"); });
  Debug::OnApplicationQuit().Add([&] { ran.push_back("last"); });
  // Add returned a number that identifies this callback, and removing by it must leave the
  // neighbours and their order alone.
  Debug::OnApplicationQuit().Remove(removed);
  EXPECT_FALSE(Debug::ApplicationIsQuitting());

  runtime.Device().NotifyQuitting();
  // The repeated notification would put "first" and "last" into the list again if the callbacks
  // were not limited to one run.
  runtime.Device().NotifyQuitting();
  EXPECT_TRUE(Debug::ApplicationIsQuitting());
  EXPECT_TRUE(flagSeen);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "last"}));
  // The failing callback went to the failure policy.
  EXPECT_EQ(capture.Count("LOG_ERROR std::runtime_error: quit callback failed"), 1u);
}

TEST_F(DebugPolicyTest, QuittingFlagsAreKeptPerRuntime) {
  engine::Runtime other;
  InstallGame(runtime);
  InstallGame(other);
  runtime.Device().NotifyQuitting();
  EXPECT_TRUE(Debug::ApplicationIsQuitting());
  // Debug's static calls answer for the current runtime, so making the other one current must show
  // its own, still unset flag and a log level of 0.
  engine::Runtime::Scope otherScope(other);
  EXPECT_FALSE(Debug::ApplicationIsQuitting());
  EXPECT_EQ(Debug::LogLevel(), 0);
}

struct ServerLogCase {
  std::vector<std::string> args;
  const char* file;
};

// An argument counts only when it matches whole and in the same case, which is why
// "--masterserver", "-spawner=1", "-Spawner" and " -spawner" all fall back to the game server
// name. When both switches are given, "-masterserver" wins in either order.
TEST_F(DebugPolicyTest, ServerLogFileFromTheArguments) {
  const ServerLogCase cases[] = {
      {{}, "gameserver.log"},
      {{"tamo", "-batchmode"}, "gameserver.log"},
      {{"tamo", "-masterserver"}, "masterserver.log"},
      {{"tamo", "-spawner"}, "spawner.log"},
      {{"tamo", "-masterserver", "-spawner"}, "masterserver.log"},
      {{"tamo", "-spawner", "-masterserver"}, "masterserver.log"},
      {{"tamo", "--masterserver", "-spawner=1", "-Spawner", "masterserver", " -spawner"}, "gameserver.log"},
  };
  for (const ServerLogCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    runtime.Device().SetCommandLine(c.args);
    EXPECT_EQ(Debug::GetServerLogFile(), c.file);
  }
}

TEST_F(DebugPolicyTest, SpawnIdIsStored) {
  Debug::SetSpawnId(17);
  EXPECT_EQ(Debug::SpawnId(), 17);
}

TEST_F(DebugPolicyTest, DebugLinesAreKeptForTheirDurationWhileDrawingIsOn) {
  StepFrame();
  Debug::DrawLine({0, 0, 0}, {1, 0, 0}, engine::Color::Red());  // this frame only
  Debug::DrawRay({1, 1, 1}, {0, 2, 0}, engine::Color::Green(), 0.5f);
  std::vector<DebugLine> lines = Debug::ActiveLines();
  ASSERT_EQ(lines.size(), 2u);
  // A ray is stored as a line whose end is start plus direction: {1, 1, 1} + {0, 2, 0} = {1, 3,
  // 1}.
  EXPECT_EQ(lines[1].end, (engine::Vector3{1, 3, 1}));

  StepFrame();
  lines = Debug::ActiveLines();
  // The line without a duration is gone after one step, and the ray with 0.5 seconds left has
  // moved up to index 0.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].start, (engine::Vector3{1, 1, 1}));

  StepFrames(30);  // half a second has passed
  EXPECT_TRUE(Debug::ActiveLines().empty());

  Debug::SetDrawLines(false);
  // Ten seconds would outlast the check by far, so an empty list shows that the line was refused
  // and not that it ran out.
  Debug::DrawLine({0, 0, 0}, {1, 0, 0}, engine::Color::Red(), 10);
  EXPECT_TRUE(Debug::ActiveLines().empty());
}

TEST_F(DebugPolicyTest, UnreadDebugLinesDoNotPileUp) {
  for (int frame = 0; frame < 50; ++frame) {
    for (int i = 0; i < 100; ++i) Debug::DrawLine({0, 0, 0}, {1, 1, 1});
    StepFrame();
  }
  // The stored list is read directly because the growth to rule out is the one when nobody calls
  // ActiveLines. The loop draws 50 * 100 = 5000 lines, and fewer than four frames' worth may
  // remain.
  EXPECT_LT(runtime.GetServices().Get<DebugState>().lines.size(), 400u);
}

}  // namespace
}  // namespace tamo
