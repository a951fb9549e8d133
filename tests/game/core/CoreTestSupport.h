#pragma once

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "game/core/GameEvent.h"

namespace tamo::testing {

inline constexpr double FrameStep = 1.0 / 60.0;

// Runs whatever the test gives it in Update or LateUpdate.
class ProbeBehaviour : public engine::Behaviour {
 public:
  std::function<void()> onUpdate;
  std::function<void()> onLateUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override {
    if (onLateUpdate) onLateUpdate();
  }
};

// One device with its log captured; the device is current for the whole test, so the
// static facades can be called between frames as well as from inside them.
class RuntimeTest : public ::testing::Test {
 protected:
  engine::Runtime runtime;
  engine::LogCapture capture{runtime.Log()};
  engine::Runtime::Scope scope{runtime};

  // The capture goes before the runtime, whose teardown may still write.
  ~RuntimeTest() override { runtime.Log().SetWriter({}); }

  std::uint64_t Frame() { return runtime.Clock().FrameCount(); }
  void StepFrame() { runtime.Step(FrameStep); }
  void StepFrames(int frames) { runtime.StepFrames(frames, FrameStep); }
  // Steps until the next frame to be stepped is `frame` (the last stepped is frame - 1).
  void StepUntilNext(std::uint64_t frame) {
    while (Frame() + 1 < frame) StepFrame();
  }

  ProbeBehaviour* MakeProbe(const std::string& name) {
    return runtime.CreateObject(name)->AddComponent<ProbeBehaviour>();
  }

  // Lines of one type, in order.
  std::vector<engine::LogEntry> Lines(engine::LogType type) const {
    std::vector<engine::LogEntry> lines;
    for (const auto& entry : capture.Entries())
      if (entry.type == type) lines.push_back(entry);
    return lines;
  }
};

// Text of a bus argument as the tests record it.
inline std::string ArgText(const std::any& args) {
  if (!args.has_value()) return "-";
  if (const int* i = std::any_cast<int>(&args)) return std::to_string(*i);
  if (const std::uint32_t* u = std::any_cast<std::uint32_t>(&args)) return std::to_string(*u) + "u";
  if (const std::string* s = std::any_cast<std::string>(&args)) return *s;
  return "?";
}

// A device with a bus and listeners that record what they got: "who:arg@frame".
class BusTest : public RuntimeTest {
 protected:
  std::vector<std::string> got;

  // A listener known by `who` (its key) among the callbacks of `owner`.
  EventCallback Listener(const std::string& who, engine::Object* owner = nullptr) {
    return EventCallback(owner, who, [this, who](const std::any& args) { Record(who, args); });
  }
  void Record(const std::string& who, const std::any& args) {
    got.push_back(who + ":" + ArgText(args) + "@" + std::to_string(Frame()));
  }
  // Registers a listener and steps one frame so the pump has applied it.
  void Listen(const std::string& eventName, const EventCallback& callback) {
    GameEvent::RegisterToEvent(eventName, callback);
    StepFrame();
  }
};

}  // namespace tamo::testing
