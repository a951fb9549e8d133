/*
 * Builds callbacks known by a key text, and compares callbacks by owner, then by key.
 */
#include "game/core/EventCallback.h"

namespace tamo {

EventCallback::EventCallback(engine::Object* owner, std::string key, Function function)
    : EventCallback(owner, std::make_shared<NamedKey>(std::move(key)), std::move(function)) {}

bool operator==(const EventCallback& a, const EventCallback& b) {
  if (a._hasOwner != b._hasOwner || !(a._owner == b._owner)) return false;
  // Copies share one key object, so this settles them without comparing contents; two null keys
  // also match here.
  if (a._key == b._key) return true;
  return a._key && b._key && a._key->Equals(*b._key);
}

}  // namespace tamo
