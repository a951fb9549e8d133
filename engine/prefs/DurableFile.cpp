#include "engine/prefs/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

}  // namespace

bool WriteFileDurably(const std::filesystem::path& file, std::string_view content,
                      const std::function<void(SaveStage)>& observer, std::string* error) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Fail(error, "cannot create the folder \"" + folder.string() + "\"", ec.value());

  std::string tempName = file.string() + ".tmp-XXXXXX";
  std::vector<char> pattern(tempName.begin(), tempName.end());
  pattern.push_back('\0');
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    return Fail(error, "cannot create a temporary file", e);
  }
  std::filesystem::path temp(pattern.data());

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
  int closed = close(fd);
  fd = -1;
  if (closed != 0) {
    int e = errno;
    return abandon("cannot close \"" + temp.string() + "\"", e);
  }
  if (observer) observer(SaveStage::TemporaryWritten);

  if (std::rename(temp.c_str(), file.c_str()) != 0) {
    int e = errno;
    return abandon("cannot replace the file", e);
  }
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

}  // namespace tamo::engine
