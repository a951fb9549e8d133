#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/net/NetSerialize.h"
#include "engine/net/NetworkBehaviour.h"

namespace tamo::engine {

// Where a change that reaches a hook comes from.
enum class SyncOrigin : std::uint8_t {
  ServerAssignment,  // the server's own code assigned the variable (hooks run so on the host)
  Network,           // a client applied the server's change as it arrived
};

// Bounds of a replicated number; a received value outside them drops the message.
template <class T>
struct NetRange {
  T min;
  T max;
};

// A replicated variable. The server's assignments reach every observing client; a
// client's own assignments stay on that client. Declared as a field of a network
// behaviour, optionally with a range and a change hook (old value, new value):
//
//   SyncVar<float> Health{this, 100.f, &Player::OnHealthChanged};
//   SyncVar<int> Level{this, 0, NetRange<int>{0, 99}};
//
// Hook timing: on a client the hook runs with the received value before it is stored, so
// inside the hook the variable still reads the old value. On the host the hook also runs
// when the server assigns the variable; an assignment from inside the hook stores without
// running the hook again, and that later value is the one kept. The first state a client
// receives (spawn) is stored without hooks. A hook that takes a third parameter is told the
// change's SyncOrigin, so a reaction the server's code runs itself can skip the host's hook.
template <NetValue T>
class SyncVar final : public SyncMember {
 public:
  using Hook = std::function<void(T oldValue, T newValue, SyncOrigin origin)>;

  template <class C>
  SyncVar(C* owner, T initial) : SyncMember(owner), _value(std::move(initial)) {}
  // The hook: a member function taking (old value, new value, origin), (old value, new
  // value), or just the new value.
  template <class C, class H>
  requires std::is_member_function_pointer_v<H> SyncVar(C* owner, T initial, H hook)
      : SyncMember(owner), _value(std::move(initial)), _hook(MakeHook(owner, hook)) {}
  template <class C>
  SyncVar(C* owner, T initial, NetRange<T> range)
      : SyncMember(owner), _value(std::move(initial)), _range(range) {}
  template <class C, class H>
  SyncVar(C* owner, T initial, NetRange<T> range, H hook) : SyncVar(owner, std::move(initial), hook) {
    _range = range;
  }

  const T& Get() const { return _value; }
  operator const T&() const { return _value; }  // NOLINT: reads like the plain field it stands for
  const T* operator->() const { return &_value; }

  SyncVar& operator=(const T& value) {
    Set(value);
    return *this;
  }
  void Set(T value) {
    if (_range) value = Clamp(value);
    if (!ServerOwned()) {
      _value = std::move(value);
      return;
    }
    if (value == _value) return;
    SetDirty();
    if (_inHook || !_hook || !HostClientSees()) {
      _value = std::move(value);
      _assignedInHook = _inHook;
      return;
    }
    _inHook = true;
    _assignedInHook = false;
    T old = _value;
    _hook(old, value, SyncOrigin::ServerAssignment);
    _inHook = false;
    if (!_assignedInHook) _value = std::move(value);
  }
  void SetHook(Hook hook) { _hook = std::move(hook); }

  void Write(NetWriter& writer, bool) override {
    T copy = _value;
    SerializeValue(writer, copy);
  }
  bool Read(NetReader& reader, bool initial, PendingChanges& changes) override {
    T value{};
    if (!SerializeValue(reader, value)) return false;
    if (!InRange(value)) return reader.Fail("value out of its range");
    changes.push_back([this, initial, value = std::move(value)] {
      if (initial || !_hook) {
        _value = value;
        return;
      }
      if (value == _value) return;
      _hook(_value, value, SyncOrigin::Network);
      _value = value;
    });
    return true;
  }

 private:
  template <class C, class H>
  static Hook MakeHook(C* owner, H hook) {
    if constexpr (std::is_invocable_v<H, C*, T, T, SyncOrigin>) {
      return [owner, hook](T a, T b, SyncOrigin origin) {
        std::invoke(hook, owner, std::move(a), std::move(b), origin);
      };
    } else if constexpr (std::is_invocable_v<H, C*, T, T>) {
      return [owner, hook](T a, T b, SyncOrigin) { std::invoke(hook, owner, std::move(a), std::move(b)); };
    } else {
      static_assert(std::is_invocable_v<H, C*, T>,
                    "a hook takes (old value, new value, origin), (old value, new value) or (new value)");
      return [owner, hook](T, T b, SyncOrigin) { std::invoke(hook, owner, std::move(b)); };
    }
  }
  bool InRange(const T& value) const {
    if constexpr (requires(const T& a, const T& b) { a < b; }) {
      if (_range && (value < _range->min || _range->max < value)) return false;
    }
    return true;
  }
  T Clamp(const T& value) const {
    if constexpr (requires(const T& a, const T& b) { a < b; }) {
      if (value < _range->min) return _range->min;
      if (_range->max < value) return _range->max;
    }
    return value;
  }

  T _value;
  Hook _hook;
  std::optional<NetRange<T>> _range;
  bool _inHook = false;
  bool _assignedInHook = false;
};

}  // namespace tamo::engine
