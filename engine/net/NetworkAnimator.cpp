#include "engine/net/NetworkAnimator.h"

#include "engine/core/Runtime.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSession.h"

namespace tamo::engine {

// The animator's current state, for a client's first sight of the object: the client's
// animator jumps to it (with the replicated speed) instead of starting in the default state.
// Never dirty: later states follow from the triggers each device plays itself.
class NetworkAnimatorState final : public SyncMember {
 public:
  explicit NetworkAnimatorState(NetworkAnimator* owner) : SyncMember(owner), _owner(owner) {}

  void Write(NetWriter& writer, bool initial) override {
    if (!initial) return;
    std::int32_t hash = 0;
    Animator* animator = _owner->GetAnimator();
    if (const AnimatorState* state = animator ? animator->CurrentState() : nullptr) hash = state->hash;
    writer.PackedSigned(hash);
  }

  bool Read(NetReader& reader, bool initial, PendingChanges& changes) override {
    if (!initial) return true;
    std::int32_t hash = 0;
    if (!reader.PackedSigned(hash)) return false;
    changes.push_back([owner = _owner, hash] {
      Animator* animator = owner->GetAnimator();
      if (!animator) return;
      animator->SetSpeed(owner->_speed.Get());
      const AnimatorController* controller = animator->Controller();
      int index = controller && hash != 0 ? controller->FindState(hash) : -1;
      // A state this device's controller lacks is left alone: the next trigger moves it on.
      if (index >= 0) animator->Play(controller->states[static_cast<std::size_t>(index)].name);
    });
    return true;
  }

 private:
  NetworkAnimator* _owner;
};

NetworkAnimator::NetworkAnimator() : _state(std::make_unique<NetworkAnimatorState>(this)) {}

NetworkAnimator::~NetworkAnimator() = default;

void NetworkAnimator::Awake() { GetAnimator(); }

Animator* NetworkAnimator::GetAnimator() const {
  if (Animator* authored = animator.Get()) return authored;
  if (!Registry()) return nullptr;
  return Owner().GetComponentInChildren<Animator>(true);
}

NetworkAnimator::Route NetworkAnimator::RouteHere() const {
  NetworkSession* session = Session();
  if (!session || NetId() == 0) return Route::LocalOnly;
  if (IsServer()) return Route::Server;
  if (IsClient() && clientAuthority && HasAuthority()) return Route::Owner;
  return Route::Refused;
}

void NetworkAnimator::Apply(int hash, bool set) {
  Animator* target = GetAnimator();
  if (!target) return;
  if (set)
    target->SetTrigger(hash);
  else
    target->ResetTrigger(hash);
}

void NetworkAnimator::SetTrigger(int hash) {
  switch (RouteHere()) {
    case Route::LocalOnly:
      Apply(hash, true);
      break;
    case Route::Server:
      Apply(hash, true);
      RpcSetTrigger.SendToRemoteClients(hash);
      break;
    case Route::Owner:
      Apply(hash, true);
      CmdSetTrigger(hash);
      break;
    case Route::Refused:
      runtime().Log().Write(
          LogType::Warning,
          "NetworkAnimator::SetTrigger needs the server or the owner with client authority: " + Describe());
      break;
  }
}

void NetworkAnimator::ResetTrigger(int hash) {
  switch (RouteHere()) {
    case Route::LocalOnly:
      Apply(hash, false);
      break;
    case Route::Server:
      Apply(hash, false);
      RpcResetTrigger.SendToRemoteClients(hash);
      break;
    case Route::Owner:
      Apply(hash, false);
      CmdResetTrigger(hash);
      break;
    case Route::Refused:
      runtime().Log().Write(
          LogType::Warning,
          "NetworkAnimator::ResetTrigger needs the server or the owner with client authority: " + Describe());
      break;
  }
}

void NetworkAnimator::SetSpeed(float value) {
  _speed = value;
  // The hook sets it only where a client shares the object; a dedicated server plays too.
  if (Animator* target = GetAnimator()) target->SetSpeed(_speed.Get());
}

float NetworkAnimator::Speed() const {
  Animator* target = GetAnimator();
  return target ? target->Speed() : _speed.Get();
}

void NetworkAnimator::OnSpeed(float value) {
  if (Animator* target = GetAnimator()) target->SetSpeed(value);
}

void NetworkAnimator::CmdSetTriggerServer(int hash) {
  // Only an owner allowed to fire sends it, and it has played the trigger already.
  if (!clientAuthority) return RefuseOwnerTrigger();
  Apply(hash, true);
  RpcSetTrigger.SendToRemoteClients(hash);
}

void NetworkAnimator::CmdResetTriggerServer(int hash) {
  if (!clientAuthority) return RefuseOwnerTrigger();
  Apply(hash, false);
  RpcResetTrigger.SendToRemoteClients(hash);
}

void NetworkAnimator::RefuseOwnerTrigger() {
  runtime().Log().Write(LogType::Warning, "Refused an animation trigger from the owner of " + Describe() +
                                              ": the server fires its triggers");
}

void NetworkAnimator::RpcSetTriggerClient(int hash) {
  if (clientAuthority && HasAuthority()) return;  // the owner fired it itself
  Apply(hash, true);
}

void NetworkAnimator::RpcResetTriggerClient(int hash) {
  if (clientAuthority && HasAuthority()) return;
  Apply(hash, false);
}

}  // namespace tamo::engine
