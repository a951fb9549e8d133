/*
 * Checks how command lines become options: the network role with its address, port and listening
 * interface, and whether the run starts at the main menu. Accepted lines must give options and
 * exit code 0; refused ones must give no options, exit code 2 and some message on stderr. Tables
 * of cases drive most of the tests, so a new combination usually needs only another row.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace tamo::app {
namespace {

// One accepted command line with the network options it must produce. An empty port means that
// --port was not given; an empty address or listen means the same for its option.
struct RoleCase {
  std::string name;
  std::vector<std::string> args;
  NetRole role;
  std::string address;
  std::optional<std::uint16_t> port;
  std::string listen;
};

class RoleOptions : public ::testing::TestWithParam<RoleCase> {};

TEST_P(RoleOptions, AreReadIntoTheOptions) {
  const RoleCase& c = GetParam();
  int exitCode = -1;
  std::optional<Options> options = ParseCommandLine(c.args, exitCode);
  // Fatal on purpose: the lines below dereference the options.
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(options->role, c.role);
  EXPECT_EQ(options->connectAddress, c.address);
  EXPECT_EQ(options->port, c.port);
  EXPECT_EQ(options->listenHost, c.listen);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, RoleOptions,
    ::testing::Values(
        RoleCase{"NoRoleKeepsTheOfflineRun", {"--headless", "--frames", "5"}, NetRole::None, "", {}, ""},
        RoleCase{"NoArgumentsAtAllStartAtTheMenu", {}, NetRole::None, "", {}, ""},
        RoleCase{"TheMenuHostsOnAPortAndInterface",
                 {"--port", "9000", "--listen", "127.0.0.1"},
                 NetRole::None,
                 "",
                 9000,
                 "127.0.0.1"},
        RoleCase{"Host", {"--host"}, NetRole::Host, "", {}, ""},
        RoleCase{"HostOnAPortAndInterface",
                 {"--host", "--port", "9000", "--listen", "127.0.0.1"},
                 NetRole::Host,
                 "",
                 9000,
                 "127.0.0.1"},
        RoleCase{"DedicatedServer", {"--server", "--port", "65535"}, NetRole::Server, "", 65535, ""},
        RoleCase{"JoinAHost", {"--connect", "example.org"}, NetRole::Client, "example.org", {}, ""},
        RoleCase{
            "JoinAHostAndPort", {"--connect", "127.0.0.1:7000"}, NetRole::Client, "127.0.0.1:7000", {}, ""},
        RoleCase{"JoinWithThePortApart",
                 {"--connect", "localhost", "--port", "1"},
                 NetRole::Client,
                 "localhost",
                 1,
                 ""}),
    [](const ::testing::TestParamInfo<RoleCase>& param) { return param.param.name; });

// Covers what the table's empty row doesn't: the window, the menu flag, the starting scene and the
// absent frame limit.
TEST(CommandLine, NoArgumentsAtAllStartAtTheMainMenuInAWindowUntilStopped) {
  int exitCode = -1;
  std::optional<Options> options = ParseCommandLine({}, exitCode);
  ASSERT_TRUE(options.has_value());
  EXPECT_FALSE(options->headless);
  EXPECT_TRUE(options->menu);
  EXPECT_EQ(options->role, NetRole::None);
  EXPECT_FALSE(options->frames.has_value());
  EXPECT_EQ(options->scene, "Start");
}

TEST(CommandLine, OnlyAWindowWithoutARoleStartsAtTheMainMenu) {
  struct Case {
    std::vector<std::string> args;
    bool menu;
  };
  // Each case needs at least one argument, because the failure messages print args.front(); the
  // empty command line has its own test above. The first two cases show that options which pick no
  // role leave the menu on, while --headless or any role turns it off.
  for (const Case& c :
       {Case{{"--profile", "bob"}, true}, Case{{"--bot", "--rooms", "1"}, true}, Case{{"--headless"}, false},
        Case{{"--host"}, false}, Case{{"--server"}, false}, Case{{"--connect", "127.0.0.1"}, false}}) {
    int exitCode = -1;
    std::optional<Options> options = ParseCommandLine(c.args, exitCode);
    ASSERT_TRUE(options.has_value()) << c.args.front();
    EXPECT_EQ(options->menu, c.menu) << c.args.front();
  }
}

struct BadCase {
  std::string name;
  std::vector<std::string> args;
};

class BadRoleOptions : public ::testing::TestWithParam<BadCase> {};

// Only asks that some message was written, not which option it names, so rewording a message
// doesn't break these cases.
TEST_P(BadRoleOptions, ExitWith2) {
  int exitCode = -1;
  ::testing::internal::CaptureStderr();
  std::optional<Options> options = ParseCommandLine(GetParam().args, exitCode);
  std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(options.has_value());
  EXPECT_EQ(exitCode, 2);
  EXPECT_FALSE(message.empty());
}

// Three groups: two roles at once, addresses or ports that can't be used, and options that don't
// fit the chosen run. Ports are tried just outside the range, at 0 and 65536, both inside the
// address and through --port, so both ways of giving one must check it. ":7777" has a port but no
// host, and "*" names every interface, which is no place to connect to. --headless removes the
// menu, so --port and --listen, accepted there without a role, are refused.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadRoleOptions,
    ::testing::Values(BadCase{"HostAndServer", {"--host", "--server"}},
                      BadCase{"HostAndConnect", {"--host", "--connect", "localhost"}},
                      BadCase{"ServerAndConnect", {"--server", "--connect", "localhost"}},
                      BadCase{"ConnectWithoutAddress", {"--connect"}},
                      BadCase{"ConnectToEmptyAddress", {"--connect", ""}},
                      BadCase{"ConnectToPortZero", {"--connect", "localhost:0"}},
                      BadCase{"ConnectToPortTooLarge", {"--connect", "localhost:65536"}},
                      BadCase{"ConnectToNoHost", {"--connect", ":7777"}},
                      BadCase{"ConnectToEveryInterface", {"--connect", "*:7777"}},
                      BadCase{"PortZero", {"--host", "--port", "0"}},
                      BadCase{"PortTooLarge", {"--host", "--port", "65536"}},
                      BadCase{"PortNotANumber", {"--server", "--port", "http"}},
                      BadCase{"PortWithoutRoleOrMenu", {"--headless", "--port", "7777"}},
                      BadCase{"ListenWithoutServingOrMenu", {"--headless", "--listen", "127.0.0.1"}},
                      BadCase{"ListenWhileJoining", {"--connect", "localhost", "--listen", "127.0.0.1"}}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return param.param.name; });

TEST(CommandLine, RoleNames) {
  EXPECT_EQ(RoleName(NetRole::Host), "host");
  EXPECT_EQ(RoleName(NetRole::Server), "server");
  EXPECT_EQ(RoleName(NetRole::Client), "client");
  // No role has an empty name rather than a word of its own, so a caller that prints it must allow
  // for empty text.
  EXPECT_EQ(RoleName(NetRole::None), "");
}

}  // namespace
}  // namespace tamo::app
