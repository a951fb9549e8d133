/*
 * Shows a marker on the object that the local player is targeting. Start loads a template and
 * OnLoaded makes one hidden instance of it. From then on target events show it and hand the target
 * to its Follower, while a death event with the remembered network id hides it. OnEnable and
 * OnDisable pair the event registrations, and OnDisable also destroys the instance, so handlers
 * must cope with having no reticle before the load and after disabling.
 */
#include "game/gui/hud/AttackTargetReticle.h"

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/scene/SceneObject.h"
#include "game/core/Debug.h"
#include "game/core/GameEvent.h"
#include "game/player/CameraFollower.h"

namespace tamo {

namespace {
constexpr std::string_view TargetChangedEvent = "PlayerTargetChanged";
constexpr std::string_view DeathEvent = "OnDeath";
}  // namespace

void AttackTargetReticle::OnEnable() {
  engine::Runtime& rt = runtime();
  GameEvent::RegisterToEvent(rt, TargetChangedEvent,
                             EventCallback(this, &AttackTargetReticle::OnPlayerTargetChanged));
  GameEvent::RegisterToEvent(rt, DeathEvent, EventCallback(this, &AttackTargetReticle::OnDeath));
}

void AttackTargetReticle::Start() {
  // The load can finish after this component is gone, so the callback holds a Ref and checks it
  // instead of capturing this.
  engine::Ref<AttackTargetReticle> self(this);
  _assetContainer.onLoad = [self](const TamoAddressable::Asset& asset) {
    if (AttackTargetReticle* reticle = self.Get()) reticle->OnLoaded(asset);
  };
  _assetContainer.LoadAsset();
}

void AttackTargetReticle::OnLoaded(const TamoAddressable::Asset& asset) {
  // No asset, a failed load and an asset of another kind all become null and share one error path.
  const engine::ContentTemplate* loaded =
      asset && !asset->Failed() && asset->Kind() == engine::AssetKind::Template ? asset->Template() : nullptr;
  if (!loaded) {
    Debug::LogError(runtime(), "AttackTargetReticle: the asset '" + _assetContainer.assetName +
                                   "' was not loaded or is not an object template: no reticle");
    return;
  }
  // Disabled while the load ran: the reticle would outlive its player.
  if (!IsActiveAndEnabled()) return;
  engine::SceneObject* reticle =
      runtime().Content().Instantiate(*loaded, nullptr, engine::Vector3{}, engine::Quaternion::Identity());
  if (!reticle) return;  // the content loader has said why
  _reticleInstance = reticle;
  _reticleFollower = reticle->GetComponent<Follower>();
  // Stays hidden until the first target event shows it.
  reticle->SetActive(false);
}

bool AttackTargetReticle::ForLocalPlayer() const {
  const engine::NetworkIdentity* identity = Owner().GetComponent<engine::NetworkIdentity>();
  // An object without a network identity counts as the local player's own.
  return !identity || identity->IsLocalPlayer();
}

void AttackTargetReticle::OnPlayerTargetChanged(const std::any& args) {
  engine::SceneObject* reticle = _reticleInstance.Get();
  // The pointer form of any_cast gives null for an argument of another type, where the reference
  // form would throw.
  const auto* target = std::any_cast<engine::Ref<engine::SceneObject>>(&args);
  if (!reticle || !target || !ForLocalPlayer()) return;
  engine::SceneObject* marked = target->Get();
  if (!marked) return;
  // The player as its own target means there is nothing to mark.
  if (marked == &Owner()) return Hide();
  reticle->SetActive(true);
  const engine::NetworkIdentity* identity = marked->GetComponent<engine::NetworkIdentity>();
  // Remembered so that OnDeath can recognise the target by id; 0 stands for a target without an
  // identity.
  _targetNetId = identity ? identity->NetId() : 0;
  if (Follower* follower = _reticleFollower.Get()) follower->Follow(&marked->GetTransform());
}

void AttackTargetReticle::OnDeath(const std::any& args) {
  const auto* netId = std::any_cast<std::uint32_t>(&args);
  // Deaths of other characters arrive here too and leave the reticle alone.
  if (netId && *netId == _targetNetId) Hide();
}

void AttackTargetReticle::Hide() {
  if (engine::SceneObject* reticle = _reticleInstance.Get()) reticle->SetActive(false);
}

void AttackTargetReticle::OnDisable() {
  engine::Runtime& rt = runtime();
  GameEvent::UnRegisterEvent(rt, TargetChangedEvent,
                             EventCallback(this, &AttackTargetReticle::OnPlayerTargetChanged));
  GameEvent::UnRegisterEvent(rt, DeathEvent, EventCallback(this, &AttackTargetReticle::OnDeath));
  if (engine::SceneObject* reticle = _reticleInstance.Get()) {
    reticle->SetActive(false);
    rt.Destroy(reticle);
  }
  _reticleInstance.Reset();
}

}  // namespace tamo
