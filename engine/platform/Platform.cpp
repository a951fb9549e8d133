#include "engine/platform/Platform.h"

#include <fcntl.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/LogSink.h"
#include "engine/core/TextTools.h"
#include "engine/platform/Sha256.h"

namespace tamo::engine {
namespace {

// Fixed key of this application, so our identifier cannot be matched with another
// application's identifier derived from the same machine id.
constexpr std::string_view DeviceIdPurpose = "tamo device identifier v1";

std::string ReadSmallFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string text;
  // The files read here are a line long; a huge one is not what we expect.
  text.resize(4096);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Unreserved, reserved and '%' (RFC 3986).
bool IsUriCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

template <typename List>
bool Contains(const List& list, int id) {
  return std::any_of(list.begin(), list.end(), [id](const auto& pair) { return pair.first == id; });
}

// Listeners may add or remove listeners while being told: walk a copy, skip removed ones.
template <typename List, typename... Args>
void Tell(List& list, Args... args) {
  auto copy = list;
  for (auto& [id, listener] : copy) {
    if (Contains(list, id)) listener(args...);
  }
}

}  // namespace

std::string DeriveDeviceIdentifier(std::string_view machineIdText, std::string_view profile) {
  std::string text = std::string(TrimmedView(machineIdText));
  if (text.size() != 32) return std::string(UnknownDeviceIdentifier);
  std::string key;
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = HexValue(text[i]);
    int lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return std::string(UnknownDeviceIdentifier);
    key.push_back(static_cast<char>(hi * 16 + lo));
  }
  if (std::all_of(key.begin(), key.end(), [](char c) { return c == '\0'; })) {
    return std::string(UnknownDeviceIdentifier);
  }
  std::string message(DeviceIdPurpose);
  message.push_back('\0');
  message.append(profile);
  Sha256Digest digest = HmacSha256(key, message);

  return ToHex(std::span(digest).first(16));
}

bool IsOpenableUrl(std::string_view url) {
  // Only the characters a URI may hold, with every '%' starting an escape: no spaces,
  // control characters, quotes, backslashes or bytes past ASCII, so the opener can never
  // read the link as more than one address or anything but an address.
  for (size_t i = 0; i < url.size(); ++i) {
    if (!IsUriCharacter(url[i])) return false;
    if (url[i] == '%' && (i + 2 >= url.size() || HexValue(url[i + 1]) < 0 || HexValue(url[i + 2]) < 0)) {
      return false;
    }
  }
  size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  // By hand rather than std::tolower, which follows the process locale.
  for (char& c : scheme) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  std::string_view rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") return rest.size() > 2 && rest.substr(0, 2) == "//";
  if (scheme == "mailto") return !rest.empty();
  return false;
}

std::string Platform::DeviceUniqueIdentifier() const {
  if (_deviceIdOverride) return *_deviceIdOverride;
  return DeriveDeviceIdentifier(ReadSmallFile(_machineIdFile), _profile);
}

std::string Platform::DeviceModel() const {
  std::string vendor = std::string(TrimmedView(ReadSmallFile("/sys/class/dmi/id/sys_vendor")));
  std::string product = std::string(TrimmedView(ReadSmallFile("/sys/class/dmi/id/product_name")));
  std::string model = vendor;
  if (!vendor.empty() && !product.empty()) model += ' ';
  model += product;
  if (!model.empty()) return model;
  utsname names{};
  if (uname(&names) == 0 && names.machine[0] != '\0') return names.machine;
  return std::string(UnknownDeviceIdentifier);
}

std::string Platform::OperatingSystem() const {
  utsname names{};
  if (uname(&names) != 0) return std::string(UnknownDeviceIdentifier);
  return std::string(names.sysname) + " " + names.release + " " + names.machine;
}

void Platform::RequestQuit(int exitCode) {
  if (!_quitRequested || (_exitCode == 0 && exitCode != 0)) _exitCode = exitCode;
  _quitRequested = true;
}

int Platform::AddQuittingListener(QuittingListener listener) {
  int id = _nextListenerId++;
  _quittingListeners.emplace_back(id, std::move(listener));
  return id;
}

void Platform::RemoveQuittingListener(int id) {
  std::erase_if(_quittingListeners, [id](const auto& pair) { return pair.first == id; });
}

void Platform::NotifyQuitting() {
  if (_quitting) return;
  _quitting = true;
  Tell(_quittingListeners);
}

int Platform::AddFocusListener(NoticeListener listener) {
  int id = _nextListenerId++;
  _focusListeners.emplace_back(id, std::move(listener));
  return id;
}

int Platform::AddPauseListener(NoticeListener listener) {
  int id = _nextListenerId++;
  _pauseListeners.emplace_back(id, std::move(listener));
  return id;
}

void Platform::RemoveFocusListener(int id) {
  std::erase_if(_focusListeners, [id](const auto& pair) { return pair.first == id; });
}

void Platform::RemovePauseListener(int id) {
  std::erase_if(_pauseListeners, [id](const auto& pair) { return pair.first == id; });
}

void Platform::DeliverNotices() {
  std::vector<Notice> notices;
  notices.swap(_notices);
  for (const Notice& notice : notices) {
    if (notice.kind == NoticeKind::Focus) {
      _hasFocus = notice.value;
      Tell(_focusListeners, notice.value);
    } else {
      _paused = notice.value;
      Tell(_pauseListeners, notice.value);
    }
  }
}

bool Platform::OpenURL(std::string url) {
  if (!IsOpenableUrl(url)) {
    _log->Write(LogType::Error,
                "Refused to open \"" + Printable(url) + "\": only http, https and mailto links are opened");
    return false;
  }
  if (_urlOpener) return _urlOpener(url);
  return LaunchOpener(url);
}

// xdg-open runs detached in a grandchild, so the frame never waits for the browser and
// no zombie is left behind. A close-on-exec pipe tells us whether the exec worked.
bool Platform::LaunchOpener(const std::string& url) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    _log->Write(LogType::Error, std::string("Cannot open a link: ") + std::strerror(errno));
    return false;
  }
  // Everything the children need is made before fork: after it only async-signal-safe calls.
  std::string program = "xdg-open";
  std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};

  pid_t child = fork();
  if (child < 0) {
    int error = errno;
    close(pipeFds[0]);
    close(pipeFds[1]);
    _log->Write(LogType::Error, std::string("Cannot open a link: ") + std::strerror(error));
    return false;
  }
  if (child == 0) {
    close(pipeFds[0]);
    pid_t grandchild = fork();
    if (grandchild == 0) {
      // The browser may outlive the game: it must not keep the game's sockets and files
      // (a bound port above all) open. Marked rather than closed, so the pipe lasts until exec.
      if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = 3; fd < 65536; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
      }
      execvp(argv[0], argv.data());
      int error = errno;
      ssize_t ignored = write(pipeFds[1], &error, sizeof error);
      (void)ignored;
      _exit(127);
    }
    if (grandchild < 0) {
      int error = errno;
      ssize_t ignored = write(pipeFds[1], &error, sizeof error);
      (void)ignored;
    }
    _exit(0);
  }
  close(pipeFds[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int execError = 0;
  ssize_t got;
  do {
    got = read(pipeFds[0], &execError, sizeof execError);
  } while (got < 0 && errno == EINTR);
  close(pipeFds[0]);
  if (got > 0) {
    _log->Write(LogType::Error, "Cannot open \"" + url + "\" with xdg-open: " + std::strerror(execError));
    return false;
  }
  return true;
}

}  // namespace tamo::engine
