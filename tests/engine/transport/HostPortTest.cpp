/*
 * Feeds ParseHostPort a table of addresses and checks either the host and port it reads or the
 * error it gives. A refused address must yield no value and a message that holds both the expected
 * phrase and the address itself.
 */
#include <gtest/gtest.h>

#include "engine/net/transport/HostPort.h"

namespace tamo::engine {
namespace {

TEST(HostPortTest, ReadsHostAndPortOrNamesTheProblem) {
  struct Case {
    const char* text;
    bool allowAnyPort;
    const char* host;  // nullptr: refused
    int port;
    const char* error;
  };
  // Several rows sit right at a limit: 65535 is read and 65536 refused. Port 0 passes only with
  // allowAnyPort, which also changes the range named in the message from 1 to 65535 into 0 to
  // 65535.
  const Case cases[] = {
      {"127.0.0.1:7777", false, "127.0.0.1", 7777, ""},
      {"localhost:1", false, "localhost", 1, ""},
      {"game-host.example:65535", false, "game-host.example", 65535, ""},
      {"*:0", true, "*", 0, ""},
      {"127.0.0.1:0", false, nullptr, 0, "port 0"},
      {"127.0.0.1:65536", false, nullptr, 0, "from 1 to 65535"},
      {"127.0.0.1:-1", true, nullptr, 0, "from 0 to 65535"},
      {"127.0.0.1:80x", false, nullptr, 0, "port must be a number"},
      {"127.0.0.1:", false, nullptr, 0, "port must be a number"},
      {":7777", false, nullptr, 0, "expected host:port"},
      {"7777", false, nullptr, 0, "expected host:port"},
      {"::1:7777", false, nullptr, 0, "IPv4"},
      {"bad host:7777", false, nullptr, 0, "characters"},
      {"a*b:7777", false, nullptr, 0, "characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    std::optional<HostPort> parsed = ParseHostPort(c.text, c.allowAnyPort, error);
    // Refused rows have a null host, and their port of 0 is never compared.
    if (c.host) {
      ASSERT_TRUE(parsed) << error;
      EXPECT_EQ(parsed->host, c.host);
      EXPECT_EQ(parsed->port, c.port);
    } else {
      EXPECT_FALSE(parsed);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_NE(error.find(c.text), std::string::npos) << "the message names the address: " << error;
    }
  }
}

}  // namespace
}  // namespace tamo::engine
