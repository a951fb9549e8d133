#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"

namespace tamo {

// A listener of the event bus: a function of one optional argument, bound to the object
// that owns it. Two callbacks are equal when they have the same owner and the same
// function, even when made separately, so a listener unregisters with a fresh callback:
//
//   GameEvent::RegisterToEvent("MatchStart", EventCallback(this, &HudPanel::OnMatchStart));
//   GameEvent::UnRegisterEvent("MatchStart", EventCallback(this, &HudPanel::OnMatchStart));
//
// Member functions are told apart by their member pointer; other functions (lambdas)
// carry a key text chosen by their maker. A callback whose owner has been destroyed is
// never called. A callback without an owner is for code that lives as long as its device.
class EventCallback {
 public:
  using Function = std::function<void(const std::any&)>;

  EventCallback() = default;

  template <class T, class C>
    requires std::is_base_of_v<C, T> && std::is_base_of_v<engine::Object, T>
  EventCallback(T* owner, void (C::*method)(const std::any&))
      : EventCallback(owner, std::make_shared<MemberKey<void (C::*)(const std::any&)>>(method),
                      OnOwner(owner, [owner, method](const std::any& args) { (owner->*method)(args); })) {}

  // A member function that ignores the argument.
  template <class T, class C>
    requires std::is_base_of_v<C, T> && std::is_base_of_v<engine::Object, T>
  EventCallback(T* owner, void (C::*method)())
      : EventCallback(owner, std::make_shared<MemberKey<void (C::*)()>>(method),
                      OnOwner(owner, [owner, method](const std::any&) { (owner->*method)(); })) {}

  // Any function, known by `key` among the callbacks of `owner` (null: no owner).
  EventCallback(engine::Object* owner, std::string key, Function function);
  // Any function without an owner, known by `key`.
  EventCallback(std::string key, Function function) : EventCallback(nullptr, std::move(key), std::move(function)) {}

  bool HasOwner() const { return _hasOwner; }
  const engine::ObjectRef& Owner() const { return _owner; }
  // False once the owner is gone (or for an empty callback).
  bool IsCallable() const { return _function && (!_hasOwner || _owner.IsAlive()); }
  bool OwnerIsGone() const { return _hasOwner && !_owner.IsAlive(); }

  // Calls the function if the callback is callable; tells whether it did.
  bool Invoke(const std::any& args) const {
    if (!IsCallable()) return false;
    _function(args);
    return true;
  }
  // Calls the function for a caller that has seen the owner alive and knows it still is
  // (the bus checks each listener once per pass, since destruction waits for the frame's end).
  void InvokeWithoutOwnerCheck(const std::any& args) const {
    if (_function) _function(args);
  }

  friend bool operator==(const EventCallback& a, const EventCallback& b);

 private:
  struct Key {
    virtual ~Key() = default;
    virtual bool Equals(const Key& other) const = 0;
  };
  template <class M>
  struct MemberKey final : Key {
    explicit MemberKey(M m) : method(m) {}
    bool Equals(const Key& other) const override {
      auto* same = dynamic_cast<const MemberKey*>(&other);
      return same && same->method == method;
    }
    M method;
  };
  struct NamedKey final : Key {
    explicit NamedKey(std::string k) : key(std::move(k)) {}
    bool Equals(const Key& other) const override {
      auto* same = dynamic_cast<const NamedKey*>(&other);
      return same && same->key == key;
    }
    std::string key;
  };

  // A member function without an object to call it on is never callable.
  template <class T, class F>
  static Function OnOwner(T* owner, F call) {
    return owner ? Function(std::move(call)) : Function();
  }

  EventCallback(engine::Object* owner, std::shared_ptr<const Key> key, Function function)
      : _owner(owner), _hasOwner(owner != nullptr), _key(std::move(key)), _function(std::move(function)) {}

  engine::ObjectRef _owner;
  bool _hasOwner = false;
  std::shared_ptr<const Key> _key;
  Function _function;
};

}  // namespace tamo
