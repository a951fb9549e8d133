#pragma once

namespace tamo::engine {

class Runtime;

// Loads assets by address; completions arrive in a later frame's end step.
class AssetLoader {
 public:
  explicit AssetLoader(Runtime& runtime) : _runtime(runtime) {}

  // End-of-frame step: delivers the loads that have completed.
  void Advance();

 private:
  Runtime& _runtime;
};

}  // namespace tamo::engine
