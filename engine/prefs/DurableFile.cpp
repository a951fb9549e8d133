#include "engine/prefs/DurableFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace tamo::engine {
namespace {

bool Fail(std::string* error, const std::string& step, int errorNumber) {
  if (error) *error = step + ": " + std::strerror(errorNumber);
  return false;
}

bool WriteAll(int fd, std::string_view content) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t wrote = write(fd, content.data() + done, content.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

bool SyncFolder(const std::filesystem::path& folder, int* errorNumber) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *errorNumber = errno;
    return false;
  }
  bool synced = fsync(fd) == 0;
  *errorNumber = errno;
  close(fd);
  return synced;
}

// Renames without ever replacing an existing file; EEXIST when to is taken.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without the flag: a hard link fails when the name is taken just the same.
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  if (unlink(from.c_str()) != 0) {
    int error = errno;
    unlink(to.c_str());
    return error;
  }
  return 0;
}

constexpr std::string_view TemporaryMark = ".tmp-";
constexpr std::size_t TemporaryUniqueLength = 6;  // the XXXXXX that mkostemp fills

// "<name>.tmp-" and six of mkostemp's letters and digits, nothing else.
bool IsTemporaryName(const std::string& candidate, const std::string& target) {
  std::string prefix = target + std::string(TemporaryMark);
  if (candidate.size() != prefix.size() + TemporaryUniqueLength || !candidate.starts_with(prefix))
    return false;
  for (std::size_t i = prefix.size(); i < candidate.size(); ++i) {
    char c = candidate[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

bool WriteFileDurably(const std::filesystem::path& file, std::string_view content,
                      const std::function<void(SaveStage)>& observer, std::string* error) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Fail(error, "cannot create the folder \"" + folder.string() + "\"", ec.value());

  std::string tempName = file.string() + std::string(TemporaryMark) + std::string(TemporaryUniqueLength, 'X');
  std::vector<char> pattern(tempName.begin(), tempName.end());
  pattern.push_back('\0');
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    return Fail(error, "cannot create a temporary file", e);
  }
  std::filesystem::path temp(pattern.data());
  // Held until the rename is done: an opener that finds the file unlocked knows its writer is
  // gone. The lock is advisory and only for that; a file system without it still saves.
  flock(fd, LOCK_EX | LOCK_NB);

  auto abandon = [&](const std::string& step, int errorNumber) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    return Fail(error, step, errorNumber);
  };
  if (!WriteAll(fd, content)) {
    int e = errno;
    return abandon("cannot write \"" + temp.string() + "\"", e);
  }
  if (fsync(fd) != 0) {
    int e = errno;
    return abandon("cannot flush \"" + temp.string() + "\"", e);
  }
  if (observer) observer(SaveStage::TemporaryWritten);

  if (std::rename(temp.c_str(), file.c_str()) != 0) {
    int e = errno;
    return abandon("cannot replace the file", e);
  }
  // The content is synced; closing now only gives up the lock.
  close(fd);
  int folderError = 0;
  // The rename is only durable once the folder entry is on disk as well.
  if (!SyncFolder(folder, &folderError)) return Fail(error, "cannot flush the folder", folderError);
  if (observer) observer(SaveStage::Renamed);
  return true;
}

bool MoveAsideNumbered(const std::filesystem::path& file, std::string_view suffix, std::string* asideName,
                       std::string* error) {
  // Bounded so a folder full of old copies cannot keep us looping.
  constexpr int MaxCopies = 100000;
  for (int n = 1; n <= MaxCopies; ++n) {
    std::string name = file.filename().string() + "." + std::string(suffix) + "-" + std::to_string(n);
    int result = RenameNoReplace(file, file.parent_path() / name);
    if (result == EEXIST) continue;
    if (result != 0) return Fail(error, "cannot rename it", result);
    if (asideName) *asideName = name;
    return true;
  }
  return Fail(error, "cannot rename it", EEXIST);
}

int RemoveInterruptedWrites(const std::filesystem::path& file, std::string* error) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  std::string target = file.filename().string();
  std::error_code ec;
  std::filesystem::directory_iterator entries(folder, ec);
  if (ec) {
    if (ec != std::errc::no_such_file_or_directory && error)
      *error = "cannot list \"" + folder.string() + "\": " + ec.message();
    return 0;
  }
  int removed = 0;
  for (const auto& entry : entries) {
    std::string name = entry.path().filename().string();
    if (!IsTemporaryName(name, target) || !entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    int fd = open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;  // gone already, or not ours to open
    // Locked: a save in another process is writing it right now.
    bool abandoned = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (abandoned && unlink(entry.path().c_str()) == 0) {
      ++removed;
    } else if (abandoned && errno != ENOENT && error) {
      *error = "cannot remove \"" + entry.path().string() + "\": " + std::strerror(errno);
    }
    close(fd);
  }
  return removed;
}

}  // namespace tamo::engine
