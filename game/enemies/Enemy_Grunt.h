#pragma once

#include "game/enemies/EnemyBase.h"

namespace tamo {

// The common enemy: walks, aims and shoots (or strikes) as its behaviour says, driven by
// Enemy_Grunt_System.
class Enemy_Grunt : public EnemyBase {
 public:
  bool Initialize() override;
  void Awake() override;

 protected:
  void AddTypeComponent(engine::World& world, engine::Entity entity) override;
};

}  // namespace tamo
