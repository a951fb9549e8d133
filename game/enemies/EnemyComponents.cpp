// The enemies' component types and authored fields for content.

#include "engine/content/ComponentTypes.h"
#include "engine/ecs/EntityLink.h"
#include "game/enemies/EnemyBase.h"
#include "game/enemies/Enemy_Boss.h"
#include "game/enemies/Enemy_Cardboardbox.h"
#include "game/enemies/Enemy_Exploder.h"
#include "game/enemies/Enemy_Firehydrant.h"
#include "game/enemies/Enemy_Grunt.h"
#include "game/enemies/Hybrid_DestroyMe.h"
#include "game/enemies/Hybrid_EnemySpawnPoint.h"

namespace tamo {

// A template because each enemy type has its own builder; the fields themselves are all
// EnemyBase's. EnemyBase names it a friend so that it can reach the private authored members.
template <class T>
void RegisterEnemyFields(engine::TypeBuilder<T>& type) {
  using E = EnemyBase;
  // Some keys bind to a member of another name. "EquippedWeapon" and "Weapons" fill the id strings
  // that Awake turns into records, and "enemyWeaponType" and "EnemyBehavior" fill plain members
  // that Awake copies into the replicated variables. An enum value needs its entry in the tables
  // here to have a name in content, so a new enumerator must be added there as well.
  type.Field("IsBoss", &E::IsBoss)
      .Field("MaxHP", &E::MaxHP)
      .Field("HPBar", &E::HPBar)
      .Field("BarForegroundColor", &E::BarForegroundColor)
      .Field("BarBackGroundColor", &E::BarBackGroundColor)
      .Field("ShowTextOnBar", &E::ShowTextOnBar)
      .Field("WalkSpeed", &E::WalkSpeed)
      .Field("RunSpeed", &E::RunSpeed)
      .Field("RotationSpeed", &E::RotationSpeed)
      .Field("AggravationRange", &E::AggravationRange)
      .Field("CollisionDamage", &E::CollisionDamage)
      .Field("TimeBetweenJumps", &E::TimeBetweenJumps)
      .Field("TimeToWalkBetweenShootAndAim", &E::TimeToWalkBetweenShootAndAim)
      .Field("AllowRotationWhileAiming", &E::AllowRotationWhileAiming)
      .Field("AllowDamage", &E::AllowDamage)
      .Field("EquippedWeapon", &E::EquippedWeaponId)
      .Field("BulletOffset", &E::BulletOffset)
      .Field("Weapons", &E::WeaponIds)
      .Field("enemyType", &E::enemyType,
             {{"GRUNT", EnemyType::GRUNT},
              {"FIREHYDRANT", EnemyType::FIREHYDRANT},
              {"CARDBOARD_BOX", EnemyType::CARDBOARD_BOX},
              {"EXPLODER", EnemyType::EXPLODER},
              {"EXPLODER_BOSS", EnemyType::EXPLODER_BOSS},
              {"STATIC", EnemyType::STATIC}})
      .Field("enemyWeaponType", &E::_authoredWeaponType,
             {{"MELEE", EnemyWeaponType::MELEE},
              {"RANGED", EnemyWeaponType::RANGED},
              {"BOSS_RANGED", EnemyWeaponType::BOSS_RANGED},
              {"BOSS_MELEE", EnemyWeaponType::BOSS_MELEE},
              {"BOSS_BOTH", EnemyWeaponType::BOSS_BOTH}})
      .Field("EnemyBehavior", &E::_authoredBehavior,
             {{"STATIC", Behavior::STATIC},
              {"PASSIVE", Behavior::PASSIVE},
              {"ROAMING", Behavior::ROAMING},
              {"AGRESSIVE", Behavior::AGRESSIVE},
              {"SHOOT_ONCE_AND_MOVE", Behavior::SHOOT_ONCE_AND_MOVE}})
      .Field("laserFlicker", &E::laserFlicker)
      .Field("TargetIndicator", &E::TargetIndicator)
      .Field("DeathParticle", &E::DeathParticle)
      .Field("laserBeamTemplate", &E::laserBeamTemplate)
      .Field("enemyCharacter", &E::enemyCharacter)
      .Field("ShootParticle", &E::ShootParticle);
}

// Each enemy is registered first and its builder kept, so that the shared fields and then the
// type's own can be added to it. A new subclass of EnemyBase needs both steps: without
// RegisterEnemyFields its health, speeds and weapons would not be bound for it here.
void RegisterEnemyComponents(engine::ComponentTypes& types) {
  auto grunt = types.Register<Enemy_Grunt>("Enemy_Grunt");
  RegisterEnemyFields(grunt);
  auto boss = types.Register<Enemy_Boss>("Enemy_Boss");
  RegisterEnemyFields(boss);
  // Added on the boss's own builder, since these are members of Enemy_Boss and the shared function
  // knows only those of EnemyBase.
  boss.Field("StunDuration", &Enemy_Boss::StunDuration)
      .Field("StunAfterAttack", &Enemy_Boss::StunAfterAttack);

  // The swarm: its enemies and the points that release them.
  types.Register<Hybrid_DestroyMe>("Hybrid_DestroyMe");
  // Gets its own four fields and not the shared enemy set, which binds members of EnemyBase.
  types.Register<Hybrid_EnemySpawnPoint>("Hybrid_EnemySpawnPoint")
      .Field("Enemy", &Hybrid_EnemySpawnPoint::Enemy)
      .Field("SpawnTime", &Hybrid_EnemySpawnPoint::SpawnTime)
      .Field("MaxEnemies", &Hybrid_EnemySpawnPoint::MaxEnemies)
      .Field("EnemyCount", &Hybrid_EnemySpawnPoint::EnemyCount);

  // The exploder, the fire hydrant and the cardboard box.
  auto exploder = types.Register<Enemy_Exploder>("Enemy_Exploder");
  RegisterEnemyFields(exploder);
  // The exploder's extras, on top of the shared set.
  exploder.Field("DieOnAttack", &Enemy_Exploder::DieOnAttack)
      .Field("WalkDuration", &Enemy_Exploder::WalkDuration);
  auto hydrant = types.Register<Enemy_Firehydrant>("Enemy_Firehydrant");
  RegisterEnemyFields(hydrant);
  hydrant.Field("AlwaysAimDown", &Enemy_Firehydrant::AlwaysAimDown);
  auto box = types.Register<Enemy_Cardboardbox>("Enemy_Cardboardbox");
  // The box, like the grunt, adds no fields of its own: the shared set is all that content can
  // author for it.
  RegisterEnemyFields(box);
}

}  // namespace tamo
