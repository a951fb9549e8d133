#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace tamo {

// Callbacks without arguments, removable by the id Add returned.
class QuitCallbacks {
 public:
  int Add(std::function<void()> callback);
  void Remove(int id);
  bool Empty() const { return _callbacks.empty(); }
  size_t Count() const { return _callbacks.size(); }
  // Calls every callback present when the call began and not removed since, in order.
  void Invoke(const std::function<void(const std::function<void()>&)>& call) const;

 private:
  std::vector<std::pair<int, std::function<void()>>> _callbacks;
  int _nextId = 1;
};

// One debug line as a renderer draws it, until the game clock passes `expiresAt`. A
// line of duration zero lives for the frame it was drawn in.
struct DebugLine {
  engine::Vector3 start;
  engine::Vector3 end;
  engine::Color color;
  double expiresAt = 0;
  std::uint64_t frame = 0;
  bool depthTest = true;
};

// The logger's per-device state (one per runtime, reached through the runtime's
// services). Fields keep the names the logger is known by.
struct DebugState {
  QuitCallbacks OnApplicationQuit;
  bool _IsQuitInitialized = false;
  bool _ApplicationIsQuitting = false;
  bool _IsQuittingToException = false;
  bool _IsInitialized = false;
  int _LogLevel = 5;
  int SpawnId = -1;
  bool DrawLines = true;

  // Lines drawn while DrawLines was on; a renderer reads them through Debug::ActiveLines.
  std::vector<DebugLine> lines;
  size_t pruneLinesAt = 64;

  int quittingListener = 0;
  int logListener = 0;
};

}  // namespace tamo
