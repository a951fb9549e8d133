#pragma once

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace tamo::engine {

// The one published instance of a class on a device: what the game's singletons offer as
// their static `Instance`. It is a weak handle kept in the runtime's services, so nothing
// is process-wide, each device of a test has its own, and a destroyed instance reads as
// missing.
//
//   MatchManager* MatchManager::Instance(Runtime& r) { return DeviceInstance<MatchManager>::Get(r); }
//   void MatchManager::Awake() { DeviceInstance<MatchManager>::Set(runtime(), this); }
template <class T>
class DeviceInstance {
 public:
  // The device's instance, or null.
  static T* Get(Runtime& runtime) {
    const Slot* slot = runtime.GetServices().template Find<Slot>();
    return slot ? slot->instance.Get() : nullptr;
  }
  // The instance of the device stepping on this thread; null outside a device's frame.
  static T* Get() {
    Runtime* runtime = Runtime::CurrentOrNull();
    return runtime ? Get(*runtime) : nullptr;
  }
  static void Set(Runtime& runtime, T* instance) {
    runtime.GetServices().template Get<Slot>().instance = instance;
  }
  // Forgets the published instance if it is `instance` (a newer one stays).
  static void Clear(Runtime& runtime, const T* instance) {
    Slot* slot = runtime.GetServices().template Find<Slot>();
    if (slot && instance && slot->instance.Id() == instance->Id()) slot->instance.Reset();
  }

 private:
  struct Slot {
    Ref<T> instance;
  };
};

}  // namespace tamo::engine
