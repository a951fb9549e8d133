/*
 * Tests a store that keeps ints, floats and strings in memory and writes them to one JSON file on
 * Save. Many tests write with one store and open a second on the same path, so what they compare
 * has been through the disk. The captured log counts as much as the values: a normal load must
 * stay silent and a failure must say why. Later tests damage the file, block the save or kill a
 * child process before the rename, then check what survives.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/LogSink.h"
#include "engine/prefs/PreferencesStore.h"
#include "tests/engine/prefs/TempFolder.h"

namespace tamo::engine {
namespace {

using testing::CountNamesWith;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

class PreferencesStoreTest : public ::testing::Test {
 protected:
  TempFolder folder;
  // Built from folder, as capture is from log, so the order of these members matters. Destruction
  // runs backwards, so capture goes before the log it refers to.
  std::filesystem::path file = folder / "preferences.json";
  LogSink log;
  LogCapture capture{log};
};

TEST_F(PreferencesStoreTest, MissingFileIsAnEmptyStoreWithoutComplaint) {
  PreferencesStore store(file, log);
  EXPECT_EQ(store.Count(), 0u);
  EXPECT_FALSE(store.HasKey("playerID"));
  // The default of 7 comes back for an absent key. Opening and reading must not create the file
  // either, as the last check shows.
  EXPECT_EQ(store.GetInt("HighestRoom", 7), 7);
  EXPECT_TRUE(capture.Entries().empty());
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PreferencesStoreTest, ValuesOfAllThreeTypesSurviveSaveAndReload) {
  // Values that a careless text form would change: 0.1 and 1/3 have no exact binary form, max and
  // lowest sit at the edges of the range, 16777216 is 2^24, where floats stop holding every whole
  // number, and 3 could be written like an int.
  const float floats[] = {1.5f,
                          0.1f,
                          -2.75e-8f,
                          1.f / 3.f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::min(),
                          16777216.f,
                          -0.f,
                          3.f};
  // Mixes UTF-8 sequences of two, three and four bytes; it serves below both as a value and as a
  // key.
  const std::string unicode = "h\xc3\xa9llo \xe2\x9c\x93 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80";
  {
    PreferencesStore store(file, log);
    store.SetInt("small", 3);
    store.SetInt("negative", -42);
    store.SetInt("max", std::numeric_limits<int>::max());
    store.SetInt("min", std::numeric_limits<int>::min());
    for (size_t i = 0; i < std::size(floats); ++i) store.SetFloat("f" + std::to_string(i), floats[i]);
    store.SetString("empty", "");
    store.SetString("unicode", unicode);
    // Quotes, backslashes and control characters must be escaped in JSON, so this text comes back
    // whole only if writer and reader agree on the escapes.
    store.SetString("escapes", "quote \" backslash \\ newline \n tab \t nul-free");
    store.SetString(unicode, "unicode key");
    ASSERT_TRUE(store.Save());
  }
  PreferencesStore reloaded(file, log);
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(capture.Entries().empty()) << LogSink::Format(capture.Entries().front());
  EXPECT_EQ(reloaded.GetInt("small"), 3);
  EXPECT_EQ(reloaded.GetInt("negative"), -42);
  EXPECT_EQ(reloaded.GetInt("max"), std::numeric_limits<int>::max());
  EXPECT_EQ(reloaded.GetInt("min"), std::numeric_limits<int>::min());
  // The default of 99 used below is not in the table, so a value that was lost or came back as
  // another type cannot pass by accident.
  for (size_t i = 0; i < std::size(floats); ++i) {
    std::string key = "f" + std::to_string(i);
    ASSERT_TRUE(reloaded.HasKey(key));
    // Bit for bit, so -0 and the smallest denormal count too.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(reloaded.GetFloat(key, 99.f)),
              std::bit_cast<std::uint32_t>(floats[i]))
        << key;
  }
  // The default differs from the stored text, which tells a saved empty string from a missing key.
  EXPECT_EQ(reloaded.GetString("empty", "default"), "");
  EXPECT_TRUE(reloaded.HasKey("empty"));
  EXPECT_EQ(reloaded.GetString("unicode"), unicode);
  EXPECT_EQ(reloaded.GetString("escapes"), "quote \" backslash \\ newline \n tab \t nul-free");
  EXPECT_EQ(reloaded.GetString(unicode), "unicode key");
  // Four ints, eleven floats and four strings make 19, so no key was dropped or merged with
  // another.
  EXPECT_EQ(reloaded.Count(), 4u + std::size(floats) + 4u);
}

TEST_F(PreferencesStoreTest, IntsAndFloatsStayApartOnReload) {
  {
    PreferencesStore store(file, log);
    store.SetInt("HighestRoom", 3);
    // The same number as the int above, so the type must be saved along with the value. Asking for
    // the other type gives the default of -1 and does not convert 3.
    store.SetFloat("MusicVolume", 3.f);
    ASSERT_TRUE(store.Save());
  }
  PreferencesStore reloaded(file, log);
  EXPECT_EQ(reloaded.GetInt("HighestRoom", -1), 3);
  EXPECT_EQ(reloaded.GetFloat("HighestRoom", -1.f), -1.f);
  EXPECT_EQ(reloaded.GetFloat("MusicVolume", -1.f), 3.f);
  EXPECT_EQ(reloaded.GetInt("MusicVolume", -1), -1);
}

// A key has one slot whatever the type: a new setter drops the old value, the count stays at 1 and
// the getter of the former type falls back to its default.
TEST_F(PreferencesStoreTest, SettingAnotherTypeReplacesTheValue) {
  PreferencesStore store(file, log);
  store.SetInt("AllowMusic", 1);
  store.SetString("AllowMusic", "True");
  EXPECT_EQ(store.Count(), 1u);
  EXPECT_EQ(store.GetInt("AllowMusic", -1), -1);
  EXPECT_EQ(store.GetString("AllowMusic"), "True");
  store.SetFloat("AllowMusic", 0.5f);
  EXPECT_EQ(store.GetString("AllowMusic", "none"), "none");
  EXPECT_EQ(store.GetFloat("AllowMusic"), 0.5f);
  ASSERT_TRUE(store.Save());

  PreferencesStore reloaded(file, log);
  EXPECT_EQ(reloaded.Count(), 1u);
  EXPECT_EQ(reloaded.GetFloat("AllowMusic"), 0.5f);
}

TEST_F(PreferencesStoreTest, DeleteKeyAndDeleteAllReachTheFileOnSave) {
  PreferencesStore store(file, log);
  store.SetInt("a", 1);
  store.SetInt("b", 2);
  store.SetString("c", "3");
  store.DeleteKey("b");
  // Deleting a key that was never set must do nothing; the count below drops from 3 to 2 for "b"
  // alone.
  store.DeleteKey("never set");
  EXPECT_FALSE(store.HasKey("b"));
  EXPECT_EQ(store.Count(), 2u);
  ASSERT_TRUE(store.Save());
  {
    PreferencesStore reloaded(file, log);
    EXPECT_EQ(reloaded.Count(), 2u);
    EXPECT_FALSE(reloaded.HasKey("b"));
    EXPECT_EQ(reloaded.GetString("c"), "3");
  }
  store.DeleteAll();
  EXPECT_EQ(store.Count(), 0u);
  ASSERT_TRUE(store.Save());
  // Loading what an emptied store saved must not be taken for damage, so the log has to stay empty
  // here too.
  PreferencesStore emptied(file, log);
  EXPECT_EQ(emptied.Count(), 0u);
  EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(PreferencesStoreTest, BadKeysAndValuesAreRefusedAndLogged) {
  // The key "good" marks the cases where the value is at fault: the number if it is not finite,
  // otherwise the text. With any other key the key itself is at fault, and the value fields go
  // unused.
  struct Case {
    const char* name;
    std::string key;
    std::string text;
    float number;
  };
  const Case cases[] = {
      {"empty key", "", "x", 1.f},
      {"key with a stray byte", "bad\xff", "x", 1.f},
      {"key with a surrogate", "\xed\xa0\x80", "x", 1.f},
      {"overlong key", "\xc0\xaf", "x", 1.f},
      {"text with a stray byte", "good", "caf\xe9", 1.f},
      {"truncated text", "good", "\xe2\x9c", 1.f},
      {"not a number", "good", "x", std::nanf("")},
      {"infinity", "good", "x", std::numeric_limits<float>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PreferencesStore store(file, log);
    capture.Clear();
    bool badKey = c.key != "good";
    // A bad key must be refused by all three setters, which is why three errors are expected here
    // and one in the other branches.
    if (badKey) {
      store.SetInt(c.key, 1);
      store.SetFloat(c.key, 1.f);
      store.SetString(c.key, "x");
      EXPECT_EQ(capture.Count(LogType::Error), 3u);
    } else if (std::isfinite(c.number)) {
      store.SetString(c.key, c.text);
      EXPECT_EQ(capture.Count(LogType::Error), 1u);
    } else {
      store.SetFloat(c.key, c.number);
      EXPECT_EQ(capture.Count(LogType::Error), 1u);
    }
    EXPECT_EQ(store.Count(), 0u);
    // Compares the lines that contain "refused" with the total, so no line of another kind may
    // slip in.
    EXPECT_EQ(capture.Count("refused"), capture.Entries().size());
  }
}

TEST_F(PreferencesStoreTest, DamagedFilesAreReportedKeptAsideAndReplacedByAnEmptyStore) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* problem;  // a piece of the log line
  };
  // The first case passes its length, 4 bytes plus 7 letters, because a string built up to the
  // leading zero byte would be empty. The truncated JSON lacks its last two braces. 3000000000 is
  // above the int maximum of 2147483647, and 1e300 is far above the float maximum of about 3.4e38.
  const Case cases[] = {
      {"garbage bytes",
       std::string("\x00\x01\xfe\xff"
                   "garbage",
                   11),
       "not valid UTF-8"},
      {"garbage text", "tamo preferences", "not JSON"},
      {"empty file", "", "not JSON"},
      {"truncated JSON", R"({"version": 1, "values": {"a": {"int": 3})", "not JSON"},
      {"array at the top", "[1, 2, 3]", "not a JSON object"},
      {"no version", R"({"values": {}})", "no version"},
      {"newer version", R"({"version": 2, "values": {}})", "unsupported version 2"},
      {"no values", R"({"version": 1})", "no \"values\""},
      {"values not an object", R"({"version": 1, "values": [1]})", "no \"values\""},
      {"bare value", R"({"version": 1, "values": {"a": 3}})", "not an object with one typed member"},
      {"two typed members", R"({"version": 1, "values": {"a": {"int": 3, "float": 3}}})",
       "not an object with one typed member"},
      {"int holding text", R"({"version": 1, "values": {"a": {"int": "three"}}})", "not an integer"},
      {"int holding a fraction", R"({"version": 1, "values": {"a": {"int": 1.5}}})", "not an integer"},
      {"int too large", R"({"version": 1, "values": {"a": {"int": 3000000000}}})", "out of the int range"},
      {"float holding text", R"({"version": 1, "values": {"a": {"float": "1.5"}}})", "not a number"},
      {"float too large", R"({"version": 1, "values": {"a": {"float": 1e300}}})", "out of the float range"},
      {"string holding a number", R"({"version": 1, "values": {"a": {"string": 5}}})", "not a string"},
      {"unknown type", R"({"version": 1, "values": {"a": {"bool": true}}})", "unknown type \"bool\""},
      {"empty key", R"({"version": 1, "values": {"": {"int": 1}}})", "empty key"},
      {"invalid UTF-8 in a text", "{\"version\": 1, \"values\": {\"a\": {\"string\": \"\xff\"}}}",
       "not valid UTF-8"},
      {"lone surrogate escape", R"({"version": 1, "values": {"a": {"string": "\ud800"}}})", "not JSON"},
  };
  // An older copy kept aside earlier must never be overwritten.
  WriteFile(folder / "preferences.json.damaged-1", "older copy");
  // Number 1 is taken by the older copy, so the first case must land in damaged-2. The number
  // grows by one per case, and the 21 cases end at damaged-22.
  int n = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(file, c.bytes);
    capture.Clear();
    // Opening the store does all the work: it reads the file, logs one line and moves the file
    // aside.
    PreferencesStore store(file, log);
    EXPECT_EQ(store.Count(), 0u);
    ASSERT_EQ(capture.Entries().size(), 1u);
    const LogEntry& line = capture.Entries().front();
    EXPECT_EQ(line.type, LogType::Error);
    EXPECT_NE(line.text.find(file.string()), std::string::npos) << line.text;
    EXPECT_NE(line.text.find(c.problem), std::string::npos) << line.text;
    std::string aside = "preferences.json.damaged-" + std::to_string(n);
    EXPECT_NE(line.text.find(aside), std::string::npos) << line.text;
    // The damaged file is moved, not copied, which frees the path for the next case and for a
    // later save.
    EXPECT_FALSE(std::filesystem::exists(file));
    // The copy must match byte for byte, so that a user's data can still be recovered by hand.
    EXPECT_EQ(ReadFile(folder / aside), c.bytes);
    ++n;
  }
  EXPECT_EQ(ReadFile(folder / "preferences.json.damaged-1"), "older copy");

  // The store that started empty saves normally afterwards.
  PreferencesStore store(file, log);
  store.SetInt("HighestRoom", 4);
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(PreferencesStore(file, log).GetInt("HighestRoom"), 4);
}

TEST_F(PreferencesStoreTest, SaveCreatesMissingFoldersAndLeavesNoTemporaryFile) {
  std::filesystem::path nested = folder / "config" / "tamo" / "alice" / "preferences.json";
  PreferencesStore store(nested, log);
  store.SetString("playerID", "FID_1");
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(PreferencesStore(nested, log).GetString("playerID"), "FID_1");
  // Looks beside the target, since that is where a temporary file has to be for a rename to stay
  // within one filesystem.
  EXPECT_EQ(CountNamesWith(nested.parent_path(), ".tmp"), 0);
  EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(PreferencesStoreTest, FailedSaveLogsTheReasonKeepsTheValuesAndLeavesNoTemporaryFile) {
  struct Case {
    const char* name;
    std::filesystem::path target;
    std::function<void()> block;
    std::function<void()> unblock;
    // The errno whose text the log line must contain: EISDIR for renaming a file over a folder,
    // ENOTDIR for a path that runs through a regular file.
    int error;
  };
  std::filesystem::path inDirectory = folder / "taken" / "preferences.json";
  std::filesystem::path underFile = folder / "plain" / "tamo" / "preferences.json";
  // Both fail for root as well, unlike permission bits.
  const Case cases[] = {
      {"target is a non-empty folder", inDirectory,
       [&] {
         std::filesystem::create_directories(inDirectory);
         WriteFile(inDirectory / "inside", "x");
       },
       [&] { std::filesystem::remove_all(inDirectory); }, EISDIR},
      {"parent is a regular file", underFile,
       [&] {
         // For folder/plain/tamo/preferences.json this makes plain; the next line then puts a file
         // where the folder tamo would have to be.
         std::filesystem::create_directories(underFile.parent_path().parent_path());
         WriteFile(underFile.parent_path(), "x");
       },
       [&] { std::filesystem::remove(underFile.parent_path()); }, ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PreferencesStore store(c.target, log);
    store.SetFloat("SfxVolume", 0.25f);
    // The obstacle is set up after the store was opened, so loading finds nothing wrong and the
    // failure belongs to Save alone. Clearing the capture next leaves just the lines of that save.
    c.block();
    capture.Clear();
    EXPECT_FALSE(store.Save());
    ASSERT_EQ(capture.Entries().size(), 1u);
    const std::string& text = capture.Entries().front().text;
    EXPECT_EQ(capture.Entries().front().type, LogType::Error);
    EXPECT_NE(text.find(c.target.string()), std::string::npos) << text;
    EXPECT_NE(text.find(std::strerror(c.error)), std::string::npos) << text;
    EXPECT_EQ(store.GetFloat("SfxVolume"), 0.25f);
    EXPECT_EQ(CountNamesWith(folder.Path(), ".tmp"), 0);
    // In the second case the parent is a file and has no entries to list, so the count is skipped
    // there.
    if (std::filesystem::is_directory(c.target.parent_path())) {
      EXPECT_EQ(CountNamesWith(c.target.parent_path(), ".tmp"), 0);
    }

    // Once the way is clear, the same store saves what it kept.
    c.unblock();
    // Unblocking removes the obstacle and nothing more, so in the second case Save also has to
    // create the folder tamo.
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(PreferencesStore(c.target, log).GetFloat("SfxVolume"), 0.25f);
  }
}

TEST_F(PreferencesStoreTest, AFolderWhereTheFileShouldBeIsReportedAndLeftAlone) {
  // The folder inside lets the last check prove that the contents were left in place, not just
  // that something still has the name.
  std::filesystem::create_directories(file / "sub");
  PreferencesStore store(file, log);
  EXPECT_EQ(store.Count(), 0u);
  ASSERT_EQ(capture.Count(LogType::Error), 1u);
  EXPECT_NE(capture.Entries().front().text.find(file.string()), std::string::npos);
  store.SetInt("a", 1);
  // Nothing was moved aside, so the folder still holds the path and a save must fail instead of
  // replacing it.
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(std::filesystem::is_directory(file / "sub"));
}

TEST_F(PreferencesStoreTest, EmptyPathKeepsPreferencesInMemory) {
  PreferencesStore store({}, log);
  store.SetInt("a", 1);
  // With no path there is nothing to write, yet Save reports success, so callers need no special
  // case for a store in memory.
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(store.GetInt("a"), 1);
  EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(PreferencesStoreTest, SaveObserverSeesBothStagesInOrder) {
  PreferencesStore store(file, log);
  store.SetInt("a", 1);
  std::vector<SaveStage> stages;
  // Nothing was saved before, so the file must be absent at the first stage and present at the
  // second.
  store.SetSaveObserver([&](SaveStage stage) {
    // At the first stage the old file is still in place; at the second the new one is.
    EXPECT_EQ(std::filesystem::exists(file), stage == SaveStage::Renamed);
    stages.push_back(stage);
  });
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(stages, (std::vector<SaveStage>{SaveStage::TemporaryWritten, SaveStage::Renamed}));
}

// Runs a save in a child process that is killed once its temporary file is written, before
// the rename; returns how the child ended.
int KillDuringSave(const std::function<void(const PreferencesStore::SaveObserver&)>& save) {
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    save([](SaveStage stage) {
      // SIGKILL cannot be caught, so no destructor or cleanup runs in the child and the temporary
      // file stays behind as after a real crash.
      if (stage == SaveStage::TemporaryWritten) raise(SIGKILL);
    });
    // Uses _exit so that the child neither runs the test program's exit handlers nor flushes
    // output buffers copied from the parent.
    _exit(3);  // only reached if the kill did not happen
  }
  int status = 0;
  // A signal can interrupt the wait. Without the retry, status would stay 0 and read as a normal
  // exit.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

TEST_F(PreferencesStoreTest, KillBetweenWriteAndRenameLeavesTheOldFileWholeAndItsLeftoverGoesOnOpen) {
  {
    PreferencesStore store(file, log);
    store.SetInt("HighestRoom", 2);
    store.SetString("playerID", "FID_old");
    ASSERT_TRUE(store.Save());
  }
  const std::string before = ReadFile(file);

  int status = KillDuringSave([&](const PreferencesStore::SaveObserver& kill) {
    // The child logs to a sink of its own whose writer drops the entries, so its lines stay out of
    // the test output.
    LogSink childLog;
    childLog.SetWriter([](const LogEntry&) {});
    PreferencesStore store(file, childLog);
    store.SetInt("HighestRoom", 9);
    store.SetString("playerID", "FID_new");
    // Exists only in the version that never gets renamed, so finding it later would mean that the
    // leftover had been read.
    store.SetFloat("MusicVolume", 0.5f);
    store.SetSaveObserver(kill);
    store.Save();
  });
  // Must hold before the next line, because WTERMSIG has a meaning only for a child that a signal
  // ended.
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exit status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  // The child did get as far as writing its temporary file, and the old file is untouched.
  EXPECT_EQ(CountNamesWith(folder.Path(), "preferences.json.tmp"), 1);
  EXPECT_EQ(ReadFile(file), before);

  PreferencesStore store(file, log);
  EXPECT_EQ(CountNamesWith(folder.Path(), "preferences.json.tmp"), 0);
  ASSERT_EQ(capture.Entries().size(), 1u);
  // Tidying up after an interrupted save is logged as plain information, not as an error, since no
  // saved data was lost.
  EXPECT_EQ(capture.Entries()[0].type, LogType::Log);
  EXPECT_NE(capture.Entries()[0].text.find("removed 1 temporary file"), std::string::npos);
  EXPECT_EQ(store.GetInt("HighestRoom"), 2);
  EXPECT_EQ(store.GetString("playerID"), "FID_old");
  EXPECT_FALSE(store.HasKey("MusicVolume"));
  store.SetInt("HighestRoom", 3);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(PreferencesStore(file, log).GetInt("HighestRoom"), 3);
}

TEST_F(PreferencesStoreTest, OnlyLeftoversOfInterruptedSavesAreRemovedAndNoneIsTakenForTheStore) {
  {
    PreferencesStore store(file, log);
    store.SetInt("HighestRoom", 2);
    ASSERT_TRUE(store.Save());
  }
  // Five writes of a newer store, each killed before its rename.
  const std::string newer =
      R"({"version": 1, "values": {"HighestRoom": {"int": 9}, "MusicVolume": {"float": 0.5}}})";
  // Calls the write function directly, because opening a store would remove the leftovers of the
  // earlier rounds and they would never add up to five.
  for (int kill = 0; kill < 5; ++kill)
    ASSERT_TRUE(WIFSIGNALED(KillDuringSave([&](const PreferencesStore::SaveObserver& observer) {
      WriteFileDurably(file, newer, observer, nullptr);
    })));
  ASSERT_EQ(CountNamesWith(folder.Path(), "preferences.json.tmp-"), 5);

  // Names that only look like leftovers, and one a save in progress still holds.
  const std::vector<std::string> kept{"preferences.json.tmp-abc",    "preferences.json.tmp-ABCDEFG",
                                      "preferences.json.tmp-AB_DEF", "other.json.tmp-ABCDEF",
                                      "preferences.json.damaged-1",  "preferences.json.tmp-LIVE12"};
  // The look-alikes have a suffix shorter or longer than the six characters of LIVE12, an
  // underscore in it, another base name or no tmp part. LIVE12 itself has the right form and is
  // spared for its lock.
  for (const std::string& name : kept) WriteFile(folder / name, "{}");
  // This folder and the link below have names of the right form, so only their kind tells them
  // from leftovers. The link's target is checked as well, in case the cleanup follows it.
  std::filesystem::create_directory(folder / "preferences.json.tmp-FOLDER");
  std::filesystem::path outside = folder / "outside" / "target";
  std::filesystem::create_directory(outside.parent_path());
  WriteFile(outside, "keep me");
  std::filesystem::create_symlink(outside, folder / "preferences.json.tmp-LINK12");
  int live = open((folder / "preferences.json.tmp-LIVE12").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  // An flock lock belongs to the open file, not to the process, so the store's own attempt to lock
  // this file conflicts although both run in the same process.
  ASSERT_EQ(flock(live, LOCK_EX), 0);

  PreferencesStore store(file, log);
  // Closing releases the lock, so it must wait until the store's constructor has done its cleanup.
  close(live);
  EXPECT_EQ(store.GetInt("HighestRoom"), 2);  // what the last whole save wrote
  EXPECT_FALSE(store.HasKey("MusicVolume"));
  EXPECT_NE(capture.Entries().back().text.find("removed 5 temporary file"), std::string::npos);
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
  EXPECT_TRUE(std::filesystem::is_directory(folder / "preferences.json.tmp-FOLDER"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "preferences.json.tmp-LINK12"));
  EXPECT_EQ(ReadFile(outside), "keep me");
  // Five leftovers gone; the six look-alikes above and the folder and link remain.
  EXPECT_EQ(CountNamesWith(folder.Path(), ".tmp-"), 7);
}

}  // namespace
}  // namespace tamo::engine
