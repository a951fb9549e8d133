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
  Options options;
  options.headless = true;
  options.role = role;
  options.seed = seed;
  options.profile = profile;
  options.content = TAMO_SOURCE_DIR "/content";
  if (role == NetRole::Client) {
    options.connectAddress = "127.0.0.1:" + std::to_string(hostPort);
  } else {
    options.port = 0;
    options.listenHost = "127.0.0.1";
  }
  return options;
}

class FloodedMatch {
 public:
  FloodedMatch() {
    host = Add(PlayerOptions(NetRole::Host, 21, "host", 0));
    capture = std::make_unique<engine::LogCapture>(host->runtime().Log());
    Until([&] {
      const engine::Scene* room = host->runtime().Scenes().GetSceneByName("TestRoom");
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
      {FloodCommand::RemoveSkill, "it sent more than 600 messages a second"},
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
    for (const engine::LogEntry& line : lines) {
      if (line.text.starts_with("Closed connection ") && line.text.find(c.closedFor) != std::string::npos) {
        EXPECT_EQ(line.type, engine::LogType::Error);
        ++closed;
      }
      // No line is long, and none carries a stack: a refusal is a line, not a report.
      EXPECT_LT(line.text.size(), 400u) << line.text.substr(0, 200);
      EXPECT_TRUE(line.stackTrace.empty()) << line.text;
      EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text.substr(0, 200);
    }
    EXPECT_EQ(closed, 1u) << match.capture->Entries().size() << " lines";
    EXPECT_LE(lines.size(), 40u);
    EXPECT_EQ(match.flooder->State(), RoleState::Failed);
    EXPECT_TRUE(match.honest->Joined()) << match.honest->StatusLine();
    EXPECT_EQ(match.honest->State(), RoleState::Running);
    EXPECT_EQ(match.host->PlayerCount(), 2);
    EXPECT_EQ(match.honest->PlayerCount(), 2);
  }
}

}  // namespace
}  // namespace tamo::app
