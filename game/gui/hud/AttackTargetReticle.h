#pragma once

#include <any>
#include <cstdint>

#include "engine/core/Object.h"
#include "game/core/TamoAddressable.h"
#include "game/core/TamoBehaviour.h"

namespace tamo::engine {
class SceneObject;
}

namespace tamo {

class Follower;

// Marks the local player's current target with a reticle. On every player object; only
// the device's own player's follows the targets, because the targeting (and its
// "PlayerTargetChanged") runs on that player's device alone. The reticle is a template
// loaded by name; it is made once, hidden, and destroyed when this player goes.
class AttackTargetReticle : public TamoBehaviour {
 public:
  TamoAddressable _assetContainer;

  engine::SceneObject* Reticle() const { return _reticleInstance.Get(); }
  std::uint32_t TargetNetId() const { return _targetNetId; }

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  void OnLoaded(const TamoAddressable::Asset& asset);
  void OnPlayerTargetChanged(const std::any& args);
  void OnDeath(const std::any& args);
  void Hide();
  bool ForLocalPlayer() const;

  engine::Ref<engine::SceneObject> _reticleInstance;
  engine::Ref<Follower> _reticleFollower;
  std::uint32_t _targetNetId = 0;
};

}  // namespace tamo
