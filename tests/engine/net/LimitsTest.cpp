// What one client may make the server do: honest play never meets a limit; a client over one
// is closed with an error line and the others play on; refusals reach the log as bounded,
// counted error lines.
#include <functional>
#include <string>

#include "tests/engine/net/NetTestSupport.h"

namespace tamo::engine::nettest {
namespace {

std::size_t CountOfType(const LogCapture& log, LogType type, const std::string& piece) {
  std::size_t n = 0;
  for (const LogEntry& entry : log.Entries())
    n += entry.type == type && entry.text.find(piece) != std::string::npos ? 1 : 0;
  return n;
}

TEST(NetworkServerLimits, HonestPlayMeetsNoLimit) {
  Session s;
  s.Join();
  // Ten seconds of a busy player on each client: moving, two commands every frame, a pause
  // toggled twice a second.
  for (int frame = 0; frame < 600; ++frame) {
    for (auto& client : s.clients) {
      TestPlayer* own = client->LocalPlayer();
      own->Owner().GetTransform().SetPosition(Vector3{frame * 0.01f, 0, 0});
      own->CmdDamage(0.f);
      own->CmdDamage(0.f);
      if (frame % 30 == 0) own->CmdPause(frame % 60 == 0);
    }
    s.Step();
  }
  EXPECT_EQ(s.host->log.Count("Closed "), 0u);
  EXPECT_EQ(s.host->Server().Connections().size(), 3u);
  for (auto& client : s.clients) EXPECT_TRUE(client->Client().IsConnected());
}

TEST(NetworkServerLimits, AClientOverALimitIsClosedWithAnErrorAndTheOthersStay) {
  struct Case {
    const char* what;
    std::function<void(TestPlayer&, int frame)> eachFrame;
    const char* logged;
  };
  const Case cases[] = {
      {"a command given by hand, 200 a frame",
       [](TestPlayer& own, int) {
         for (int i = 0; i < 200; ++i) own.CmdPause(true);
       },
       "it sent CmdPause more than 4 times a second (bursts of 12)"},
      {"the same a little too fast for a person",
       [](TestPlayer& own, int frame) {
         if (frame % 6 == 0) own.CmdPause(true);  // 10 a second
       },
       "it sent CmdPause more than 4 times a second"},
      {"any command, 30 a frame",
       [](TestPlayer& own, int) {
         for (int i = 0; i < 30; ++i) own.CmdDamage(0.f);
       },
       "it sent more than 600 messages a second (bursts of 1200)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.Join();
    Device& flooder = *s.clients[1];
    std::uint32_t flooderId = flooder.LocalPlayer()->NetId();
    std::uint32_t connection = s.host->PlayerWithNetId(flooderId)->ConnectionToClient()->connectionId();
    for (int frame = 0; frame < 300 && flooder.Client().IsConnected(); ++frame) {
      if (TestPlayer* own = flooder.LocalPlayer()) c.eachFrame(*own, frame);
      s.Step();
    }
    s.Step(30);
    EXPECT_EQ(CountOfType(s.host->log, LogType::Error, "Closed connection " + std::to_string(connection)),
              1u);
    EXPECT_EQ(s.host->log.Count(c.logged), 1u);
    EXPECT_FALSE(flooder.Client().IsConnected());
    EXPECT_EQ(s.host->PlayerWithNetId(flooderId), nullptr);
    EXPECT_EQ(s.host->Server().Connections().size(), 2u);  // the host's own client and the fair one
    EXPECT_TRUE(s.clients[0]->Client().IsConnected());
    EXPECT_EQ(s.clients[0]->Players().size(), 2u);
  }
}

TEST(NetworkServerLimits, AClientThatIsSentMoreThanItCanTakeIsClosedNotQueuedFor) {
  Session s;
  s.Join();
  TestPlayer* onHost = s.host->PlayerWithNetId(s.clients[1]->LocalPlayer()->NetId());
  const std::string note(4000, 'n');                           // the longest text a call carries is 4 KB
  for (int i = 0; i < 1500; ++i) onHost->TargetRpcNote(note);  // 6 MB at once
  s.Step(30);
  EXPECT_EQ(CountOfType(s.host->log, LogType::Error, "of reliable messages"), 1u);
  EXPECT_FALSE(s.clients[1]->Client().IsConnected());
  EXPECT_LT(s.clients[1]->LocalPlayer() ? s.clients[1]->LocalPlayer()->notes.size() : 0u, 1500u);
  EXPECT_TRUE(s.clients[0]->Client().IsConnected());
  EXPECT_EQ(s.host->Server().Connections().size(), 2u);
}

TEST(NetworkServerLimits, RefusalsAreBoundedErrorLinesAndAFloodOfThemIsCountedEachSecond) {
  Session s;
  s.Join();
  TestPlayer* own = s.clients[1]->LocalPlayer();
  TestPlayer* onHost = s.host->PlayerWithNetId(own->NetId());
  std::uint32_t connection = onHost->ConnectionToClient()->connectionId();
  const std::string outside = "\n\"" + std::string(4000, 'x');
  s.host->log.Clear();
  // Two seconds of three refused commands a frame, each with 4 KB of outside text.
  for (int frame = 0; frame < 120; ++frame) {
    for (int i = 0; i < 3; ++i) own->CmdPick(outside);
    s.Step();
  }
  s.Step(90);  // the last second's count is written once it is over
  const auto& lines = s.host->log.Entries();
  std::size_t refused = s.host->log.Count("CmdPick refused for");
  std::size_t counts = s.host->log.Count("more messages from connection " + std::to_string(connection));
  EXPECT_GE(refused, 5u);
  EXPECT_LE(refused, 15u);  // five a second
  EXPECT_GE(counts, 2u);
  EXPECT_LE(counts, 3u);
  EXPECT_EQ(lines.size(), refused + counts) << LogSink::Format(lines.front());
  std::size_t countedTotal = 0;
  for (const LogEntry& entry : lines) {
    EXPECT_EQ(entry.type, LogType::Error) << entry.text;
    EXPECT_TRUE(entry.stackTrace.empty()) << entry.text;
    EXPECT_LT(entry.text.size(), 300u);
    EXPECT_EQ(entry.text.find('\n'), std::string::npos);
    if (entry.text.starts_with("Refused ")) countedTotal += std::stoul(entry.text.substr(8));
  }
  EXPECT_EQ(refused + countedTotal, 360u);  // every refusal written or counted
  EXPECT_NE(s.host->log.Entries().front().text.find("\\x0a\\x22xxx"), std::string::npos);
  EXPECT_NE(s.host->log.Entries().front().text.find("... (4002 bytes)"), std::string::npos);
  EXPECT_TRUE(onHost->picks.empty());
  EXPECT_TRUE(s.clients[1]->Client().IsConnected());  // refusals alone close nothing

  own->CmdPick("ok");
  s.Step(6);
  EXPECT_EQ(onHost->picks.size(), 1u);
}

}  // namespace
}  // namespace tamo::engine::nettest
