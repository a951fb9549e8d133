// End to end over ENet on 127.0.0.1: a host in a window under Xvfb (its player a bot) and
// two headless bot joiners play a short match to its end. Every process must exit 0 and
// every device's summary of the match must be the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/window/XSession.h"

namespace tamo::app {
namespace {

using namespace xsession;

// The match summaries a run printed ("match VICTORY, room 2, kills ...").
std::vector<std::string> Summaries(const std::string& output) {
  static const std::regex line("^tamo: (match .*)$", std::regex::multiline);
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1]);
  return found;
}

TEST(WindowedHostMatch, AWindowedHostAndTwoHeadlessJoinersPlayTheMatchToItsEnd) {
  const std::filesystem::path xvfb = FindOnPath("Xvfb");
  if (xvfb.empty())
    GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the windowed host is not tried";
  VirtualDisplay display(xvfb);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const std::filesystem::path dir = std::filesystem::path(TAMO_TEST_OUTPUT) / "windowed-host-match";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const int port = 29200 + static_cast<int>(std::hash<std::string>{}(dir.string()) % 500);
  GiveConsent(dir / "config", "host");
  const auto env = GameEnvironment(display.Name(), dir / "config");

  GameProcess host({TAMO_EXECUTABLE, "--host", "--bot", "--rooms", "2", "--listen", "127.0.0.1", "--port",
                    std::to_string(port), "--seed", "1", "--profile", "host"},
                   env, dir / "host.txt");
  // The joiners come once the host listens (a client that cannot join gives up).
  for (int wait = 0; wait < 200 && host.Running() && host.Output().find("host on port") == std::string::npos;
       ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_NE(host.Output().find("host on port"), std::string::npos) << host.Output();
  std::vector<std::unique_ptr<GameProcess>> joiners;
  for (int i = 1; i <= 2; ++i) {
    const std::string name = "bot" + std::to_string(i);
    joiners.push_back(std::make_unique<GameProcess>(
        std::vector<std::string>{TAMO_EXECUTABLE, "--headless", "--connect",
                                 "127.0.0.1:" + std::to_string(port), "--bot", "--frames", "3600", "--seed",
                                 std::to_string(1 + i), "--profile", name},
        env, dir / (name + ".txt")));
  }

  std::set<std::string> summaries;
  int printed = 0;
  auto check = [&](GameProcess& process, const char* who) {
    const std::optional<int> status = process.Wait(75);
    const std::string output = process.Output();
    ASSERT_TRUE(status.has_value()) << who << " did not end\n" << output;
    EXPECT_EQ(*status, 0) << who << "\n" << output;
    for (const std::string& summary : Summaries(output)) {
      summaries.insert(summary);
      ++printed;
    }
  };
  check(*joiners[0], "bot1");
  check(*joiners[1], "bot2");
  check(host, "the windowed host");
  EXPECT_EQ(host.Output().find("no window"), std::string::npos) << host.Output();
  EXPECT_EQ(printed, 3) << "one summary a device";
  ASSERT_EQ(summaries.size(), 1u) << "the summaries differ";
  EXPECT_TRUE(std::regex_match(*summaries.begin(),
                               std::regex("match VICTORY, room 2, kills ([^ ]+ [0-9]+ ){2}[^ ]+ [0-9]+")))
      << *summaries.begin();
}

}  // namespace
}  // namespace tamo::app
