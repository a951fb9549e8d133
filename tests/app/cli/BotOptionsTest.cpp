// The bot options: which player a bot plays, how many bot clients a host adds, how many
// rooms the match has; and the message that names a bad use of each.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace tamo::app {
namespace {

// One accepted command line and the values it must produce. An empty rooms means that no room
// count was given, which the parser has to keep apart from any number.
struct BotCase {
  std::string name;
  std::vector<std::string> args;
  bool bot;
  int bots;
  std::optional<int> rooms;
};

class BotOptions : public ::testing::TestWithParam<BotCase> {};

TEST_P(BotOptions, AreReadIntoTheOptions) {
  const BotCase& c = GetParam();
  // Starts at a value that neither outcome uses, so the check for 0 shows that the parser set it.
  int exitCode = -1;
  std::optional<Options> options = ParseCommandLine(c.args, exitCode);
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(options->bot, c.bot);
  EXPECT_EQ(options->bots, c.bots);
  EXPECT_EQ(options->rooms, c.rooms);
}

// The last case has no role: a bot and a room count are also accepted for a match started from the
// menu. The server case shows that --rooms needs no player on the host. GoogleTest builds test
// names from the name field, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, BotOptions,
    ::testing::Values(
        BotCase{"NoneByDefault", {"--host"}, false, 0, {}},
        BotCase{"AHostsOwnPlayer", {"--host", "--bot"}, true, 0, {}},
        BotCase{"AJoinersOwnPlayer", {"--connect", "127.0.0.1", "--bot"}, true, 0, {}},
        BotCase{"AHostWithBotsOnly", {"--host", "--bot", "--bots", "2", "--rooms", "3"}, true, 2, 3},
        BotCase{"AServerPlaysFewRooms", {"--server", "--rooms", "1"}, false, 0, 1},
        BotCase{"TheMatchOfTheMainMenu", {"--bot", "--rooms", "1"}, true, 0, 1}),
    [](const ::testing::TestParamInfo<BotCase>& param) { return param.param.name; });

struct BadBotCase {
  std::string name;
  std::vector<std::string> args;
  std::string named;  // what the message must name
};

class BadBotOptions : public ::testing::TestWithParam<BadBotCase> {};

TEST_P(BadBotOptions, ExitWith2AndNameTheOption) {
  int exitCode = -1;
  ::testing::internal::CaptureStderr();
  // The parser reports to stderr, so the call sits between starting and ending the capture. The
  // expectations come after it, so that their own output isn't swallowed.
  std::optional<Options> options = ParseCommandLine(GetParam().args, exitCode);
  const std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(options.has_value());
  EXPECT_EQ(exitCode, 2);
  EXPECT_NE(message.find(GetParam().named), std::string::npos) << message;
}

// --headless alone has neither a role nor the menu, so options about a match have nothing to apply
// to. The counts are tested at their edges: 0 and 8 bots are refused where 2 pass above, and 0
// rooms where 1 passes. Each case expects the name of the option at fault, not of the one it
// clashes with.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadBotOptions,
    ::testing::Values(BadBotCase{"ABotWithoutAMatchOrMenu", {"--headless", "--bot"}, "--bot"},
                      BadBotCase{"RoomsWithoutAMatchOrMenu", {"--headless", "--rooms", "1"}, "--rooms"},
                      BadBotCase{"ABotOnADedicatedServer", {"--server", "--bot"}, "--bot"},
                      BadBotCase{"BotsWithoutHosting", {"--connect", "127.0.0.1", "--bots", "1"}, "--bots"},
                      BadBotCase{"NoBots", {"--host", "--bots", "0"}, "--bots"},
                      BadBotCase{"MoreBotsThanAMatchHolds", {"--host", "--bots", "8"}, "--bots"},
                      BadBotCase{"BotsNotANumber", {"--host", "--bots", "two"}, "--bots"},
                      BadBotCase{"RoomsOnAJoiner", {"--connect", "127.0.0.1", "--rooms", "2"}, "--rooms"},
                      BadBotCase{"NoRooms", {"--host", "--rooms", "0"}, "--rooms"}),
    [](const ::testing::TestParamInfo<BadBotCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tamo::app
