#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/LogSink.h"
#include "engine/prefs/Profile.h"

namespace tamo::engine {

// What the platform reports when it cannot identify the device.
inline constexpr std::string_view UnknownDeviceIdentifier = "n/a";

// The device identifier for a machine id and a profile: 32 lowercase hex digits of a
// keyed hash, or "n/a" when the machine id is not 32 hex digits. The machine id is
// confidential to the host, and the identifier leaves the device (player identity,
// support id), so it is never used as it stands; the profile takes part so each
// profile on one machine is a device of its own.
std::string DeriveDeviceIdentifier(std::string_view machineIdText, std::string_view profile);

// True for the link schemes the game may hand to the system (http, https, mailto).
bool IsOpenableUrl(std::string_view url);

// The system services of one device. Owned by the runtime; nothing in here is shared
// between runtimes in one process.
class Platform {
 public:
  using QuittingListener = std::function<void()>;
  using NoticeListener = std::function<void(bool)>;
  using UrlOpener = std::function<bool(const std::string&)>;

  explicit Platform(LogSink& log) : _log(&log) {}
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  void SetCommandLine(std::vector<std::string> args) { _args = std::move(args); }
  const std::vector<std::string>& CommandLineArgs() const { return _args; }

  // The profile this device runs under; it takes part in the device identifier.
  void SetProfile(std::string profile) { _profile = std::move(profile); }
  const std::string& Profile() const { return _profile; }

  void SetMachineIdFile(std::filesystem::path file) { _machineIdFile = std::move(file); }
  void SetDeviceUniqueIdentifier(std::string id) { _deviceIdOverride = std::move(id); }
  std::string DeviceUniqueIdentifier() const;
  std::string DeviceModel() const;
  std::string OperatingSystem() const;

  // The first request's exit code stands, except that a failure replaces a plain quit:
  // a run that failed never ends as a success.
  void RequestQuit(int exitCode = 0);
  bool QuitRequested() const { return _quitRequested; }
  int ExitCode() const { return _exitCode; }

  int AddQuittingListener(QuittingListener listener);
  void RemoveQuittingListener(int id);
  // Runs the listeners once; later calls do nothing.
  void NotifyQuitting();
  bool IsQuitting() const { return _quitting; }

  // The app queues what its window reports; the runtime delivers it in its frame.
  void PostFocus(bool hasFocus) { _notices.push_back({NoticeKind::Focus, hasFocus}); }
  void PostPause(bool paused) { _notices.push_back({NoticeKind::Pause, paused}); }
  int AddFocusListener(NoticeListener listener);
  int AddPauseListener(NoticeListener listener);
  void RemoveFocusListener(int id);
  void RemovePauseListener(int id);
  // Notices posted while delivering wait for the next call.
  void DeliverNotices();
  bool HasFocus() const { return _hasFocus; }
  bool IsPaused() const { return _paused; }

  // Hands an http, https or mailto link to the system (xdg-open, never a shell).
  // Anything else is refused and logged. With an opener set, it is called instead.
  bool OpenURL(std::string url);
  void SetUrlOpener(UrlOpener opener) { _urlOpener = std::move(opener); }

 private:
  enum class NoticeKind { Focus, Pause };
  struct Notice {
    NoticeKind kind;
    bool value;
  };
  template <typename Fn>
  using ListenerList = std::vector<std::pair<int, Fn>>;

  bool LaunchOpener(const std::string& url);

  LogSink* _log;
  std::vector<std::string> _args;
  std::string _profile{DefaultProfileName};
  std::filesystem::path _machineIdFile = "/etc/machine-id";
  std::optional<std::string> _deviceIdOverride;

  bool _quitRequested = false;
  int _exitCode = 0;
  bool _quitting = false;
  ListenerList<QuittingListener> _quittingListeners;

  std::vector<Notice> _notices;
  ListenerList<NoticeListener> _focusListeners;
  ListenerList<NoticeListener> _pauseListeners;
  bool _hasFocus = true;
  bool _paused = false;

  UrlOpener _urlOpener;
  int _nextListenerId = 1;
};

}  // namespace tamo::engine
