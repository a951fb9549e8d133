/*
 * Exercises device identifiers, the link filter, quitting, and focus and pause notices. The
 * identifier and link rules are checked first as plain functions, then through a Platform that
 * reads a temporary machine id file and hands links to a test opener, so no browser starts.
 * Listeners and the opener append to vectors, which lets the tests compare both the order and the
 * number of calls. Most state changes are tested on a new Platform, because exit codes, listeners
 * and profiles stay with the object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/LogSink.h"
#include "engine/platform/Platform.h"
#include "tests/engine/prefs/TempFolder.h"

namespace tamo::engine {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// Has the accepted form of 32 hex digits. The tests below change a single digit, the letter case
// or the length of it.
constexpr const char* MachineId = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// Empty text passes as well, so the caller checks the length separately.
bool IsLowerHex(const std::string& text) {
  return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(DeviceIdentifierTest, ValidMachineIdGivesAStableHexIdentifierPerProfile) {
  std::string id = DeriveDeviceIdentifier(MachineId, "default");
  EXPECT_EQ(id.size(), 32u);
  EXPECT_TRUE(IsLowerHex(id)) << id;
  EXPECT_EQ(DeriveDeviceIdentifier(MachineId, "default"), id);
  // The identifier leaves the device; the machine id must not be readable from it.
  EXPECT_NE(id, MachineId);
  // Profile and machine id both feed the result: changing the profile, or just the last digit of
  // the machine id, gives another identifier.
  EXPECT_NE(DeriveDeviceIdentifier(MachineId, "alice"), id);
  EXPECT_NE(DeriveDeviceIdentifier("0f1e2d3c4b5a69788796a5b4c3d2e1f1", "default"), id);
  // The file's trailing newline and the letter case of the digits do not matter.
  EXPECT_EQ(DeriveDeviceIdentifier(std::string(MachineId) + "\n", "default"), id);
  EXPECT_EQ(DeriveDeviceIdentifier("0F1E2D3C4B5A69788796A5B4C3D2E1F0", "default"), id);
}

// Every malformed id ends in the same constant instead of an identifier derived from bad input.
// The last entry consists of valid hex digits, so only its length rules it out.
TEST(DeviceIdentifierTest, BadMachineIdsGiveUnknown) {
  const std::string bad[] = {
      "",
      "n/a",
      "0f1e2d3c4b5a69788796a5b4c3d2e1f",    // 31 digits
      "0f1e2d3c4b5a69788796a5b4c3d2e1f00",  // 33 digits
      "0f1e2d3c4b5a69788796a5b4c3d2e1fg",   // not hex
      "0f1e2d3c4b5a6978 796a5b4c3d2e1f0",   // a space inside
      "00000000000000000000000000000000",   // all zeros: no real machine id
      std::string(4096, 'a'),
  };
  for (const std::string& machineId : bad) {
    EXPECT_EQ(DeriveDeviceIdentifier(machineId, "default"), UnknownDeviceIdentifier) << machineId;
  }
}

TEST(PlatformTest, DeviceUniqueIdentifierComesFromTheMachineIdFile) {
  TempFolder folder;
  LogSink log;
  Platform platform(log);
  platform.SetMachineIdFile(folder / "machine-id");
  // The file does not exist yet, and that gives the unknown identifier rather than an error. The
  // answer is not kept: once the file is written, the next call on the same object picks it up.
  EXPECT_EQ(platform.DeviceUniqueIdentifier(), UnknownDeviceIdentifier);

  WriteFile(folder / "machine-id", std::string(MachineId) + "\n");
  // With no SetProfile call, the default profile name goes into the identifier.
  EXPECT_EQ(platform.DeviceUniqueIdentifier(), DeriveDeviceIdentifier(MachineId, DefaultProfileName));
  platform.SetProfile("bot-1");
  EXPECT_EQ(platform.DeviceUniqueIdentifier(), DeriveDeviceIdentifier(MachineId, "bot-1"));

  // Bad content replaces the good id at once, so no earlier identifier lingers.
  WriteFile(folder / "machine-id", "not a machine id\n");
  EXPECT_EQ(platform.DeviceUniqueIdentifier(), UnknownDeviceIdentifier);

  // An identifier set by hand wins over the file, which still holds unusable text at this point.
  platform.SetDeviceUniqueIdentifier("fixed-for-test");
  EXPECT_EQ(platform.DeviceUniqueIdentifier(), "fixed-for-test");
}

TEST(PlatformTest, DeviceDescriptionIsNeverEmpty) {
  LogSink log;
  Platform platform(log);
  EXPECT_FALSE(platform.DeviceModel().empty());
  EXPECT_FALSE(platform.OperatingSystem().empty());
}

TEST(OpenableUrlTest, OnlyWellFormedHttpHttpsAndMailtoLinksPass) {
  struct Case {
    std::string url;
    bool openable;
  };
  // The scheme may be in either case, and http needs "//" and a host where mailto needs only an
  // address. Spaces at the ends are refused, not trimmed. A percent sign must be followed by two
  // hex digits, and bytes outside ASCII are refused. The last entry passes its length of 21
  // explicitly, because a plain literal would stop at the zero byte after 19 characters and become
  // a valid link.
  const Case cases[] = {
      {"http://example.com", true},
      {"https://example.com/terms?lang=en#top", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"mailto:support@example.com", true},
      {"mailto:support@example.com?subject=Contact%3A%20SID_x&body=Write%20your%20message", true},
      {"https://example.com/a;b&c=$d'(e)*!,+", true},  // sub-delimiters are valid in links
      {"", false},
      {"http", false},
      {"http:", false},
      {"http://", false},
      {"http:example.com", false},
      {"mailto:", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://example.com", false},
      {"xdg-open://x", false},
      {"-http://example.com", false},
      {" http://example.com", false},
      {"http://example.com ", false},
      {"http://example.com/a b", false},
      {"http://example.com/\n--help", false},
      {"http://example.com/\t", false},
      {"http://example.com/`reboot`", false},
      {"http://example.com/|cat", false},
      {"http://example.com/\"quoted\"", false},
      {"http://example.com/<x>", false},
      {"http://example.com/\\x", false},
      {"http://example.com/{x}", false},
      {"http://example.com/%zz", false},
      {"http://example.com/%4", false},
      {"http://ex\xc3\xa4mple.com", false},
      {std::string("http://example.com/\0x", 21), false},
  };
  // The quotes around the link make leading and trailing spaces visible in a failure.
  for (const Case& c : cases) EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << '"' << c.url << '"';
}

TEST(PlatformTest, OpenUrlHandsTheLinkUnchangedToTheOpenerOrRefusesIt) {
  LogSink log;
  LogCapture capture(log);
  Platform platform(log);
  std::vector<std::string> opened;
  bool openerResult = true;
  // The result is captured by reference, so the test can make the opener fail later without
  // installing another one.
  platform.SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return openerResult;
  });

  // The punctuation here is valid in a link and must arrive byte for byte, neither escaped nor
  // cut.
  const std::string link = "https://example.com/a;b&c=$(d)";
  EXPECT_TRUE(platform.OpenURL(link));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], link);
  EXPECT_TRUE(capture.Entries().empty());

  EXPECT_FALSE(platform.OpenURL("javascript:alert(1)"));
  EXPECT_FALSE(platform.OpenURL("http://x/\n`id`"));
  // Still one: refused links do not reach the opener, and each leaves one error in the log.
  EXPECT_EQ(opened.size(), 1u);
  ASSERT_EQ(capture.Count(LogType::Error), 2u);
  EXPECT_NE(capture.Entries()[0].text.find("javascript:alert(1)"), std::string::npos);
  // The refused link is shown escaped, on one line.
  EXPECT_EQ(capture.Entries()[1].text.find('\n'), std::string::npos);

  openerResult = false;
  EXPECT_FALSE(platform.OpenURL("mailto:a@b.c"));
  // The opener did run this time, so the false above is its own answer passed on, not a refusal.
  EXPECT_EQ(opened.size(), 2u);
}

// The first code other than zero is kept, and zero never replaces it. For 0, 0, 4 the exit code
// stays 0 until the 4 arrives; for 2, 5 it stays 2.
TEST(PlatformTest, AFailedRunNeverEndsAsASuccess) {
  struct Case {
    std::vector<int> requests;
    int exitCode;
  };
  const Case cases[] = {
      {{0}, 0},       {{3}, 3}, {{0, 3}, 3},  // a failure replaces a plain quit
      {{2, 5}, 2},                            // the first failure stands
      {{2, 0}, 2},                            // a plain quit does not hide a failure
      {{0, 0, 4}, 4},
  };
  LogSink log;
  for (const Case& c : cases) {
    // A new Platform for each case, since a recorded failure would carry over into the next one.
    Platform platform(log);
    EXPECT_FALSE(platform.QuitRequested());
    for (int code : c.requests) platform.RequestQuit(code);
    EXPECT_TRUE(platform.QuitRequested());
    EXPECT_EQ(platform.ExitCode(), c.exitCode) << ::testing::PrintToString(c.requests);
  }
}

TEST(PlatformTest, QuittingListenersRunOnce) {
  LogSink log;
  Platform platform(log);
  std::vector<std::string> calls;
  // Declared ahead of the first listener, which captures it by reference. The real id is stored
  // only when the second listener is added, before any notice runs.
  int second = 0;
  platform.AddQuittingListener([&] {
    calls.push_back("first");
    // Removing a listener during the round takes effect at once: "second" is still to come and is
    // skipped, while "last" runs.
    platform.RemoveQuittingListener(second);
    platform.NotifyQuitting();  // re-entry does nothing
  });
  second = platform.AddQuittingListener([&] { calls.push_back("second"); });
  int removed = platform.AddQuittingListener([&] { calls.push_back("removed"); });
  platform.AddQuittingListener([&] { calls.push_back("last"); });
  platform.RemoveQuittingListener(removed);

  EXPECT_FALSE(platform.IsQuitting());
  platform.NotifyQuitting();
  EXPECT_TRUE(platform.IsQuitting());
  // A second notice after the round is over calls nobody, so the list below still has just two
  // entries.
  platform.NotifyQuitting();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "last"}));
}

// Posting only queues a notice. The state behind HasFocus and IsPaused changes, and listeners hear
// of it, during DeliverNotices.
TEST(PlatformTest, FocusAndPauseNoticesArriveWhenDelivered) {
  LogSink log;
  Platform platform(log);
  std::vector<std::string> told;
  platform.AddFocusListener([&](bool focus) {
    told.push_back(focus ? "focus" : "blur");
    // Posted during delivery: waits for the next call.
    if (!focus) platform.PostPause(true);
  });
  int pause = platform.AddPauseListener([&](bool paused) { told.push_back(paused ? "pause" : "resume"); });

  platform.PostFocus(false);
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(platform.HasFocus());

  // This call handles the blur alone. The pause that its listener posts stays queued, so IsPaused
  // is still false afterwards. Handling it in the same round would let listeners that post to each
  // other keep one call running.
  platform.DeliverNotices();
  EXPECT_EQ(told, (std::vector<std::string>{"blur"}));
  EXPECT_FALSE(platform.HasFocus());
  EXPECT_FALSE(platform.IsPaused());

  platform.DeliverNotices();
  EXPECT_EQ(told, (std::vector<std::string>{"blur", "pause"}));
  EXPECT_TRUE(platform.IsPaused());

  platform.PostFocus(true);
  platform.PostPause(false);
  // The listener goes while its notice is still queued. Delivery then changes the pause state
  // without telling it, so only "focus" is added below.
  platform.RemovePauseListener(pause);
  platform.DeliverNotices();
  EXPECT_EQ(told, (std::vector<std::string>{"blur", "pause", "focus"}));
  EXPECT_TRUE(platform.HasFocus());
  EXPECT_FALSE(platform.IsPaused());
  // Delivered notices have left the queue, so another call repeats nothing.
  platform.DeliverNotices();
  EXPECT_EQ(told.size(), 3u);
}

}  // namespace
}  // namespace tamo::engine
