// One joined client floods the host with ordinary commands over real UDP on 127.0.0.1, 200
// a frame, while another plays: the flooder is closed with an error line that names it and
// the command, the other player stays, and the host's log stays short.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandFlood.h"
#include "app/GameDevice.h"
#include "engine/core/LogSink.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"

namespace tamo::app {
namespace {

constexpr double FrameStep = 1.0 / 60.0;
constexpr int JoinFrames = 3000;  // a join takes a few dozen; the sockets only need the kernel's turn
constexpr int FloodFrames = 180;  // three seconds of game time

Options PlayerOptions(NetRole role, std::uint64_t seed, const std::string& profile, std::uint16_t hostPort) {
  Options options = LoopbackOptions(role, profile, hostPort, TAMO_SOURCE_DIR "/content");
  options.seed = seed;
  return options;
}

class FloodedMatch {
 public:
  FloodedMatch() {
    host = Add(PlayerOptions(NetRole::Host, 21, "host", 0));
    capture = std::make_unique<engine::LogCapture>(host->runtime().Log());
    Until([&] {
      const engine::Scene* room = host->runtime().Scenes().GetSceneByName("Room01_Start");
      return host->State() == RoleState::Running && room && room->isLoaded && host->PlayerCount() == 1;
    });
    honest = Add(PlayerOptions(NetRole::Client, 22, "honest", host->ListeningPort()));
    Until([&] { return honest->Joined() && host->PlayerCount() == 2; });
    flooder = Add(PlayerOptions(NetRole::Client, 23, "flooder", host->ListeningPort()));
    Until([&] { return flooder->Joined() && host->PlayerCount() == 3 && honest->PlayerCount() == 3; });
  }
  ~FloodedMatch() { host->runtime().Log().SetWriter({}); }

  void StepAll() {
    for (auto& device : _devices) device->Step(FrameStep);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  template <class F>
  bool Until(F&& done, int maxFrames = JoinFrames) {
    for (int frame = 0; frame < maxFrames && !done(); ++frame) StepAll();
    return done();
  }
  bool Ready() const { return host->PlayerCount() == 3; }

  GameDevice* host = nullptr;
  GameDevice* honest = nullptr;
  GameDevice* flooder = nullptr;
  std::unique_ptr<engine::LogCapture> capture;

 private:
  GameDevice* Add(const Options& options) {
    _devices.push_back(std::make_unique<GameDevice>(options, std::vector<std::string>{}, ""));
    std::string error;
    EXPECT_TRUE(_devices.back()->Begin(error)) << error;
    return _devices.back().get();
  }
  std::vector<std::unique_ptr<GameDevice>> _devices;
};

// No host line is long or carries a stack, and each is one line: a refusal is a line, not a
// report.
void ExpectShortErrorLines(const std::vector<engine::LogEntry>& lines) {
  for (const engine::LogEntry& line : lines) {
    EXPECT_EQ(line.type, engine::LogType::Error) << line.text.substr(0, 200);
    EXPECT_LT(line.text.size(), 400u) << line.text.substr(0, 200);
    EXPECT_TRUE(line.stackTrace.empty()) << line.text.substr(0, 200);
    EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text.substr(0, 200);
  }
}

void ExpectTheHonestPlayerStays(FloodedMatch& match) {
  EXPECT_TRUE(match.honest->Joined()) << match.honest->StatusLine();
  EXPECT_EQ(match.honest->State(), RoleState::Running);
  EXPECT_GE(match.host->PlayerCount(), 2);
  EXPECT_GE(match.honest->PlayerCount(), 2);
}

TEST(CommandFloodOverUdp, TheFlooderIsClosedNamedInAnErrorAndTheOtherPlayerStays) {
  struct Case {
    FloodCommand command;
    const char* closedFor;  // what the error line says the flooder did
  };
  const Case cases[] = {
      {FloodCommand::Pause, "it sent CmdPause more than 4 times a second"},
      {FloodCommand::Levelup, "it sent CmdLevelup more than 4 times a second"},
      {FloodCommand::AddSkill, "it sent CmdAddSkill more than 4 times a second"},
      {FloodCommand::SetPlayerId, "it sent CmdSetPlayerId more than 4 times a second"},
      {FloodCommand::SetState, "it sent more than 600 messages a second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FloodCommandName(c.command));
    FloodedMatch match;
    ASSERT_TRUE(match.Ready()) << match.host->StatusLine();
    bool sent = false;
    for (int frame = 0; frame < FloodFrames && match.flooder->State() != RoleState::Failed; ++frame) {
      sent = SendFlood(match.flooder->runtime(), c.command, 200) || sent;
      match.StepAll();
    }
    EXPECT_TRUE(sent);
    match.Until([&] { return match.flooder->State() == RoleState::Failed && match.host->PlayerCount() == 2; },
                600);

    const auto& lines = match.capture->Entries();
    std::size_t closed = 0;
    for (const engine::LogEntry& line : lines)
      closed +=
          line.text.starts_with("Closed connection ") && line.text.find(c.closedFor) != std::string::npos;
    EXPECT_EQ(closed, 1u) << lines.size() << " lines";
    EXPECT_LE(lines.size(), 20u);
    ExpectShortErrorLines(lines);
    EXPECT_EQ(match.flooder->State(), RoleState::Failed);
    EXPECT_EQ(match.host->PlayerCount(), 2);
    ExpectTheHonestPlayerStays(match);
  }
}

TEST(CommandFloodOverUdp, AFloodOfRefusedCommandsWritesAFewShortLinesAndACountEachSecond) {
  FloodedMatch match;
  ASSERT_TRUE(match.Ready()) << match.host->StatusLine();
  const double start = match.host->runtime().Clock().UnscaledTime();
  // 4 KB of junk in each; how many arrive each second is the link's business, so the flooder
  // may stay within its message budget or be closed for going beyond it.
  for (int frame = 0; frame < FloodFrames && match.flooder->State() != RoleState::Failed; ++frame) {
    SendFlood(match.flooder->runtime(), FloodCommand::RemoveSkill, 200);
    match.StepAll();
  }
  match.Until([] { return false; }, 90);  // the last second's count is written once it is over
  const double seconds = match.host->runtime().Clock().UnscaledTime() - start;

  const auto& lines = match.capture->Entries();
  std::size_t refused = 0, counts = 0;
  for (const engine::LogEntry& line : lines) {
    refused += line.text.starts_with("CmdRemoveSkill refused for ");
    counts += line.text.starts_with("Refused ") &&
              line.text.find(" more messages from connection ") != std::string::npos;
  }
  EXPECT_GE(refused, 5u);
  EXPECT_LE(static_cast<double>(refused), 5 * (seconds + 1));  // five lines a second at most
  EXPECT_GE(counts, 1u);
  EXPECT_LE(static_cast<double>(counts), seconds + 1);
  ExpectShortErrorLines(lines);
  ExpectTheHonestPlayerStays(match);
}

}  // namespace
}  // namespace tamo::app
