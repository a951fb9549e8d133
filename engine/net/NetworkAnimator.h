#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/animation/Animator.h"
#include "engine/core/Object.h"
#include "engine/net/NetworkMethods.h"
#include "engine/net/SyncVar.h"

namespace tamo::engine {

class NetworkAnimatorState;

// Plays an object's animator the same on every device. Triggers fired on the server (or,
// with clientAuthority, on the owning client) fire on the local animator at once and on
// every other device that observes the object: each device's own animator runs the state
// machine from there. The host's own client shares the server's animator, so it sees each
// trigger once. The playback speed set on the server is replicated, and a client that first
// sees the object starts in the server's current state.
//
// Without a running network (offline play, tests) the calls only drive the local animator.
class NetworkAnimator : public NetworkBehaviour {
 public:
  // The animator driven; when not authored, the object's own one (or the first below it).
  Ref<Animator> animator;
  // The owning client fires triggers itself instead of the server.
  bool clientAuthority = false;

  NetworkAnimator();
  ~NetworkAnimator() override;

  void SetTrigger(std::string_view name) { SetTrigger(Animator::StringToHash(name)); }
  void SetTrigger(int hash);
  void ResetTrigger(std::string_view name) { ResetTrigger(Animator::StringToHash(name)); }
  void ResetTrigger(int hash);
  // Playback speeds beyond this are no animation anyone wants, and the animator's work per
  // frame grows with the speed: SetSpeed clamps to [0, kMaxSpeed] and a received speed
  // outside it is refused.
  static constexpr float kMaxSpeed = 100.f;
  // Playback speed of the animator (1 = as authored), on every device.
  void SetSpeed(float value);
  float Speed() const;

  // The animator this drives now, or null.
  Animator* GetAnimator() const;

  void Awake() override;

 private:
  friend class NetworkAnimatorState;

  // Who fires a trigger called on this device: only the local animator (not networked), the
  // server for everyone, the owner (then the server relays), or nobody (a mere observer).
  enum class Route { LocalOnly, Server, Owner, Refused };
  Route RouteHere() const;
  void Apply(int hash, bool set);
  void OnSpeed(float value);
  void CmdSetTriggerServer(int hash);
  void CmdResetTriggerServer(int hash);
  void RefuseOwnerTrigger();
  void RpcSetTriggerClient(int hash);
  void RpcResetTriggerClient(int hash);

  SyncVar<float> _speed{this, 1.f, NetRange<float>{0.f, kMaxSpeed}, &NetworkAnimator::OnSpeed};
  Command<int> CmdSetTrigger{this, "CmdSetTrigger", &NetworkAnimator::CmdSetTriggerServer};
  Command<int> CmdResetTrigger{this, "CmdResetTrigger", &NetworkAnimator::CmdResetTriggerServer};
  ClientRpc<int> RpcSetTrigger{this, "RpcSetTrigger", &NetworkAnimator::RpcSetTriggerClient};
  ClientRpc<int> RpcResetTrigger{this, "RpcResetTrigger", &NetworkAnimator::RpcResetTriggerClient};
  // Declared last: the current state travels after the speed in a client's first sight.
  std::unique_ptr<NetworkAnimatorState> _state;
};

}  // namespace tamo::engine
