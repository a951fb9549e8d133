#pragma once

#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class Image;
}

namespace tamo {
class EnemyBase;
}

namespace tamo::UGUI {

// A marker an enemy can show where it aims: a laser line or a circle in the indicator's
// colour. It starts hidden and hides again whenever it is disabled; whoever shows it
// activates its object. While shown it can pulse (its alpha swings between nothing and its
// colour's alpha) and waver (its scale swings by a fifth), each over its own period.
class EnemyTargetIndicator : public engine::Behaviour {
 public:
  enum class IndicatorType { LaserSight = 0, Circle = 1 };

  engine::Color TargetIndicatorColor{1, 0, 0, 100.f / 255.f};
  float TargetIndicatorScale = 1;
  IndicatorType TargetIndicatorType = IndicatorType::LaserSight;
  bool Pulsating = false;
  bool Wavering = false;
  std::string LaserSprite;  // sprite addresses
  std::string CircleSprite;
  float LaserLength = 5;

  void Initialize(EnemyBase* enemy, std::optional<engine::Color> color, bool pulse, float pulseDuration,
                  bool waver, float waverDuration, float scale, float laserLength);
  bool IsInitialized() const { return _isInitialized; }
  EnemyBase* Enemy() const;
  engine::Color DefaultColor() const { return _defaultColor; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  engine::Color _defaultColor{1, 0, 0, 150.f / 255.f};
  engine::Ref<EnemyBase> _enemyBase;
  bool _isInitialized = false;
  float _pulsateDuration = 0, _origAlpha = 0, _waverDuration = 0;
  engine::Ref<engine::Image> _spriteRenderer;
};

}  // namespace tamo::UGUI
