// The logger's gates, prefixes, length cap, stacks and contexts.
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/platform/Platform.h"
#include "game/core/Debug.h"
#include "game/core/GameSetup.h"
#include "tests/game/core/CoreTestSupport.h"

namespace tamo {
namespace {

using engine::LogType;

// Each test has a fresh runtime, so it starts from the logger's initial state, and the fixture's
// scope lets the static Debug calls find that runtime.
class DebugLogTest : public testing::RuntimeTest {
 protected:
  // Whether a line of this type and exact text was written.
  bool Wrote(LogType type, const std::string& text) const {
    // The whole text must match, so a line with a stack appended does not count. Tests that use
    // this for errors therefore pass a depth other than zero or call functions whose lines carry
    // no stack.
    for (const auto& e : capture.Entries())
      if (e.type == type && e.text == text) return true;
    return false;
  }
};

// The log filter and the three written flags are checked separately because one does not follow
// from the other: at level 4 the filter is Exception, yet info, warnings and errors are all
// written.
struct LevelCase {
  int level;
  LogType filter;
  bool info;
  bool warning;
  bool error;
};

TEST_F(DebugLogTest, LevelSetsFilterAndGatesEachKind) {
  // Levels below 0 write none of the three kinds, 0 and 1 add errors, 2 adds warnings, and 3 and
  // above add info. The 9 shows that a level past the named ones is kept as given and acts like 5.
  const LevelCase cases[] = {
      {-2, LogType::Log, false, false, false},   {-1, LogType::Exception, false, false, false},
      {0, LogType::Error, false, false, true},   {1, LogType::Assert, false, false, true},
      {2, LogType::Warning, false, true, true},  {3, LogType::Log, true, true, true},
      {4, LogType::Exception, true, true, true}, {5, LogType::Log, true, true, true},
      {9, LogType::Log, true, true, true},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    capture.Clear();
    Debug::SetLogLevel(c.level);
    EXPECT_EQ(Debug::LogLevel(), c.level);
    EXPECT_EQ(runtime.Log().Filter(), c.filter);
    Debug::Log("i");
    Debug::LogWarning("w");
    // Depth 1 leaves the stack out, so the line can be compared as exact text.
    Debug::LogError("e", 1);
    EXPECT_EQ(Wrote(LogType::Log, "LOG_INFO i"), c.info);
    EXPECT_EQ(Wrote(LogType::Warning, "LOG_WARNING w"), c.warning);
    EXPECT_EQ(Wrote(LogType::Error, "LOG_ERROR e"), c.error);
    // Each true flag counts as one line: level 2 gives 0 + 1 + 1 = 2. This catches extra lines
    // that the three lookups above would miss.
    EXPECT_EQ(capture.Entries().size(), size_t{c.info} + c.warning + c.error);
  }
}

TEST_F(DebugLogTest, BeforeInitializeEverythingIsWrittenAtLevelFive) {
  EXPECT_EQ(Debug::LogLevel(), 5);
  EXPECT_EQ(runtime.Log().Filter(), LogType::Exception);  // untouched
  Debug::Log("i");
  Debug::LogWarning("w");
  EXPECT_TRUE(Wrote(LogType::Log, "LOG_INFO i"));
  EXPECT_TRUE(Wrote(LogType::Warning, "LOG_WARNING w"));
  EXPECT_EQ(Debug::SpawnId(), -1);
  EXPECT_TRUE(Debug::DrawLines());
  EXPECT_FALSE(Debug::ApplicationIsQuitting());
}

TEST_F(DebugLogTest, InitializeLeavesLevelZeroAndNoInfoStacks) {
  // Installing the game lowers the level from the initial 5 to 0, so code that logs info or
  // warnings after it must raise the level first.
  InstallGame(runtime);
  EXPECT_EQ(Debug::LogLevel(), 0);
  EXPECT_EQ(runtime.Log().Filter(), LogType::Error);
  EXPECT_FALSE(runtime.Log().InfoStackTraces());
  // Level 0 filters info out before the handler notice could show.
  EXPECT_EQ(capture.Count("Enabled exception handling"), 0u);
}

TEST_F(DebugLogTest, LevelZeroWritesOnlyErrorsWithTheCallerStack) {
  InstallGame(runtime);
  Debug::Log("quiet info");
  Debug::LogWarning("quiet warning");
  // With no depth given, the error carries the caller's stack after the first line break.
  Debug::LogError("boom");
  ASSERT_EQ(capture.Entries().size(), 1u);
  const engine::LogEntry& line = capture.Entries()[0];
  EXPECT_EQ(line.type, LogType::Error);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  ASSERT_EQ(line.text.rfind("LOG_ERROR boom\n", 0), 0u) << line.text;
  std::string stack = line.text.substr(std::string("LOG_ERROR boom\n").size());
  // The first frame is this test's body; the logger's own frames are left out.
  std::string firstFrame = stack.substr(0, stack.find('\n'));
  EXPECT_NE(firstFrame.find("LevelZeroWritesOnlyErrorsWithTheCallerStack"), std::string::npos) << stack;
  // A frame of the logger left in the stack would push the caller down from the first place.
  EXPECT_EQ(stack.find("tamo::Debug::"), std::string::npos) << stack;
  // File and line come from debug information, which only debug builds are sure to have.
  if (Debug::isDebugBuild()) {
    EXPECT_NE(stack.find("DebugLogTest.cpp:"), std::string::npos) << stack;
  }
}

TEST_F(DebugLogTest, DepthOtherThanZeroWritesNoStack) {
  Debug::SetLogLevel(0);
  // Zero is the one depth that asks for a stack; the positive and the negative value here both
  // leave it out.
  Debug::LogError("plain", 1);
  Debug::LogError("plain too", -3);
  ASSERT_EQ(capture.Entries().size(), 2u);
  EXPECT_EQ(capture.Entries()[0].text, "LOG_ERROR plain");
  EXPECT_EQ(capture.Entries()[1].text, "LOG_ERROR plain too");
}

TEST_F(DebugLogTest, LevelMinusOneSilencesErrorsButNotConsoleErrorsOrExceptions) {
  Debug::SetLogLevel(-1);
  Debug::LogError("gated");
  Debug::LogErrorFormat("gated {}", 2);
  EXPECT_TRUE(capture.Entries().empty());
  // Console errors and exceptions pass even at level -1, and neither gets the LOG_ERROR prefix.
  // The exception's line is its type name followed by its message.
  Debug::LogErrorInConsole("console");
  Debug::LogException(std::runtime_error("bad state"));
  ASSERT_EQ(capture.Entries().size(), 2u);
  EXPECT_TRUE(Wrote(LogType::Error, "console"));
  EXPECT_TRUE(Wrote(LogType::Exception, "std::runtime_error: bad state"));
}

enum class CapCall { Log, LogWithContext, Warning, WarningWithContext, ErrorWithContext };

// The length is that of the message given, and writtenLength that of what remains after the
// prefix. When nothing is written, the last two fields are not read.
struct CapCase {
  CapCall call;
  size_t length;
  bool written;
  size_t writtenLength;  // of the message part
  bool withContext;
};

TEST_F(DebugLogTest, InfoAndWarningLengthCap) {
  Debug::SetLogLevel(3);
  engine::SceneObject* context = runtime.CreateObject("Crate");
  // The cap is 1000 characters, but what happens past it depends on the call. Info with a context
  // is dropped whole at 1001, plain info and warnings are cut to 1000, and a warning with a
  // context is cut and also loses the context. Errors have no such cap: 1500 characters come
  // through with their context.
  const CapCase cases[] = {
      {CapCall::LogWithContext, 1000, true, 1000, true},
      {CapCall::LogWithContext, 1001, false, 0, false},
      {CapCall::Log, 1001, true, 1000, false},
      {CapCall::Log, 1000, true, 1000, false},
      {CapCall::WarningWithContext, 1000, true, 1000, true},
      {CapCall::WarningWithContext, 1001, true, 1000, false},
      {CapCall::Warning, 1001, true, 1000, false},
      {CapCall::ErrorWithContext, 1500, true, 1500, true},
  };
  for (const CapCase& c : cases) {
    SCOPED_TRACE("call " + std::to_string(static_cast<int>(c.call)) + ", length " + std::to_string(c.length));
    capture.Clear();
    std::string message(c.length, 'x');
    std::string prefix = "LOG_INFO ";
    switch (c.call) {
      case CapCall::Log:
        Debug::Log(message);
        break;
      case CapCall::LogWithContext:
        Debug::Log(message, context);
        break;
      case CapCall::Warning:
        Debug::LogWarning(message);
        prefix = "LOG_WARNING ";
        break;
      case CapCall::WarningWithContext:
        Debug::LogWarning(message, context);
        prefix = "LOG_WARNING ";
        break;
      case CapCall::ErrorWithContext:
        Debug::LogError(message, context, 1);
        prefix = "LOG_ERROR ";
        break;
    }
    // Stopping here on a wrong count keeps the code below from reading a first entry that does not
    // exist.
    ASSERT_EQ(capture.Entries().size(), c.written ? 1u : 0u);
    if (!c.written) continue;
    const engine::LogEntry& line = capture.Entries()[0];
    EXPECT_EQ(line.text, prefix + std::string(c.writtenLength, 'x'));
    EXPECT_EQ(line.context, c.withContext ? "Crate" : "");
  }
}

TEST_F(DebugLogTest, CapCountsCharactersNotBytes) {
  Debug::SetLogLevel(3);
  std::string accents;
  // Each letter takes two bytes in UTF-8, so the text has 1001 characters in 2002 bytes. Cutting
  // to 1000 characters leaves 2000 bytes; a cap on bytes would leave just 500 letters.
  for (int i = 0; i < 1001; ++i) accents += "\xC3\xA9";  // é
  Debug::Log(accents);
  ASSERT_EQ(capture.Entries().size(), 1u);
  EXPECT_EQ(capture.Entries()[0].text, "LOG_INFO " + accents.substr(0, 2000));
  capture.Clear();
  // Info with a context is dropped when too long, so a line here shows that 2000 bytes passed as
  // 1000 characters.
  Debug::Log(accents.substr(0, 2000), runtime.CreateObject("Sign"));  // 1000 characters: kept
  EXPECT_EQ(capture.Entries().size(), 1u);
}

TEST_F(DebugLogTest, MissingMessagesWriteNothing) {
  // Level 4 lets all kinds through, so the empty log comes from the missing messages and not from
  // a gate. A null string, an empty optional and a null object all count as missing, with or
  // without a context.
  Debug::SetLogLevel(4);
  const char* none = nullptr;
  std::optional<std::string> empty;
  engine::SceneObject* noObject = nullptr;
  Debug::Log(none);
  Debug::Log(empty);
  Debug::Log(noObject);
  Debug::Log(none, runtime.CreateObject("Context"));
  Debug::LogWarning(none);
  Debug::LogWarning(empty, nullptr);
  Debug::LogError(none);
  Debug::LogError(empty, nullptr, 1);
  Debug::LogErrorInConsole(none);
  EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(DebugLogTest, AnyObjectBecomesItsText) {
  Debug::SetLogLevel(3);
  // A number, a vector, a scene object and a filled optional go through the same call; the object
  // is written as its name and the optional as the value it holds.
  Debug::Log(42);
  Debug::Log(engine::Vector3{1, 2, 3});
  Debug::Log(runtime.CreateObject("Barrel"));
  Debug::Log(std::optional<std::string>("present"));
  EXPECT_TRUE(Wrote(LogType::Log, "LOG_INFO 42"));
  EXPECT_TRUE(Wrote(LogType::Log, "LOG_INFO (1, 2, 3)"));
  EXPECT_TRUE(Wrote(LogType::Log, "LOG_INFO Barrel"));
  EXPECT_TRUE(Wrote(LogType::Log, "LOG_INFO present"));
}

TEST_F(DebugLogTest, FormattedMessagesHaveNoPrefixAndFollowTheirGates) {
  engine::SceneObject* context = runtime.CreateObject("Door");
  // Level 2 stops the first info line but not the two errors; level 3 then lets the second info
  // line through. That makes three entries, with "at door" in the middle at index 1.
  Debug::SetLogLevel(2);
  Debug::LogFormat("room {}", 3);
  Debug::LogErrorFormat("hp {}", 7);
  Debug::LogErrorFormat(context, "at {}", "door");
  Debug::SetLogLevel(3);
  Debug::LogFormat("room {}", 4);
  ASSERT_EQ(capture.Entries().size(), 3u);
  EXPECT_TRUE(Wrote(LogType::Error, "hp 7"));
  EXPECT_TRUE(Wrote(LogType::Log, "room 4"));
  EXPECT_EQ(capture.Entries()[1].text, "at door");
  EXPECT_EQ(capture.Entries()[1].context, "Door");
}

// A message that cannot be turned into text.
struct Unprintable {
  std::string ToString() const { throw std::runtime_error("no text today"); }
};

TEST_F(DebugLogTest, MalformedFormatsAndMessagesAreWrittenNeverThrown) {
  Debug::Initialize();  // the failure policy listens: a throw reaching it would ask to quit
  Debug::SetLogLevel(3);
  // Drops what the setup may have logged, so the four entries below belong to the four calls.
  capture.Clear();
  // fmt::runtime hands over a format that is not checked at compile time, which lets these
  // malformed ones reach the logger: a missing argument, a type letter that does not fit an
  // integer, and an unclosed brace.
  EXPECT_NO_THROW(Debug::LogFormat(fmt::runtime("room {} of {}"), 3));
  EXPECT_NO_THROW(Debug::LogErrorFormat(fmt::runtime("hp {:q}"), 7));
  EXPECT_NO_THROW(Debug::LogErrorFormat(runtime.CreateObject("Door"), fmt::runtime("at {"), "door"));
  EXPECT_NO_THROW(Debug::LogWarning(Unprintable{}));
  ASSERT_EQ(capture.Entries().size(), 4u);
  const char* formats[] = {"room {} of {}", "hp {:q}", "at {"};
  // The raw format stays at the front of the line, so the faulty call can still be found from the
  // log.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(formats[i]);
    EXPECT_EQ(capture.Entries()[i].text.rfind(std::string(formats[i]) + " (log format error: ", 0), 0u)
        << capture.Entries()[i].text;
  }
  // The message whose conversion threw is still logged, with the text of the exception in it.
  EXPECT_NE(capture.Entries()[3].text.find("no text today"), std::string::npos);
  // Had an exception reached the failure policy, a quit would have been requested here.
  EXPECT_FALSE(runtime.Device().QuitRequested());
  EXPECT_FALSE(Debug::ApplicationIsQuitting());
}

TEST_F(DebugLogTest, ComponentContextShowsItsObjectName) {
  Debug::SetLogLevel(3);
  // A component has no name of its own in the log: the context is that of the object it sits on,
  // for both gated and console lines.
  testing::ProbeBehaviour* probe = MakeProbe("Turret");
  Debug::Log("aim", probe);
  Debug::LogErrorInConsole("jam", probe);
  ASSERT_EQ(capture.Entries().size(), 2u);
  EXPECT_EQ(capture.Entries()[0].context, "Turret");
  EXPECT_EQ(capture.Entries()[1].context, "Turret");
}

TEST_F(DebugLogTest, AssertRaisesOnlyAboveLevelThree) {
  // The values stand on both sides of the limit: a false condition passes silently at 3 and raises
  // at 4. A true condition raises at none of them.
  const int levels[] = {-1, 0, 3, 4, 5};
  for (int level : levels) {
    SCOPED_TRACE(level);
    Debug::SetLogLevel(level);
    if (level > 3)
      EXPECT_THROW(Debug::Assert(false), AssertionFailed);
    else
      EXPECT_NO_THROW(Debug::Assert(false));
    EXPECT_NO_THROW(Debug::Assert(true));
  }
}

// Without any setup the level is 5, above the limit. Catching std::logic_error also holds
// AssertionFailed to that base class.
TEST_F(DebugLogTest, AssertRaisesAtTheInitialLevel) { EXPECT_THROW(Debug::Assert(false), std::logic_error); }

// Game code that holds its device logs to it without making it current first.
TEST(DebugDeviceTest, TheDeviceNamedInACallGetsTheLineWithoutAScope) {
  // Two devices side by side show that a line goes to the one named and not to the other.
  engine::Runtime first, second;
  engine::LogCapture firstLog(first.Log()), secondLog(second.Log());
  // This test has no fixture and so no current device; the calls below must work from the runtime
  // they are given.
  ASSERT_EQ(engine::Runtime::CurrentOrNull(), nullptr);
  Debug::LogError(first, "jammed", 1);
  Debug::LogWarning(second, "low ammo");
  Debug::Log(second, "reloaded");
  EXPECT_EQ(firstLog.Count("LOG_ERROR jammed"), 1u);
  EXPECT_EQ(secondLog.Count("jammed"), 0u);
  EXPECT_EQ(secondLog.Count("LOG_WARNING low ammo"), 1u);
  EXPECT_EQ(secondLog.Count("LOG_INFO reloaded"), 1u);
}

}  // namespace
}  // namespace tamo
