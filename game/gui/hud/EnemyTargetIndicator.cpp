/*
 * Drives an enemy's aiming marker by changing the colour and scale of an image. Initialize stores
 * the settings, finds the image and gives it its sprite; Update then animates it from the clock.
 * OnEnable supplies defaults if nobody has called Initialize yet.
 */
#include "game/gui/hud/EnemyTargetIndicator.h"

#include "engine/core/Runtime.h"
#include "engine/math/Mathf.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/enemies/EnemyBase.h"

namespace tamo::UGUI {

namespace {
constexpr float WaverAmount = 0.2f;
}  // namespace

void EnemyTargetIndicator::Awake() { Owner().SetActive(false); }

void EnemyTargetIndicator::OnEnable() {
  if (_isInitialized) return;
  // Skipped after an earlier Initialize, so settings given before the object is shown are kept.
  Initialize(Owner().GetComponentInParent<EnemyBase>(), std::nullopt, false, 0, false, 0, 1, 5);
}

void EnemyTargetIndicator::OnDisable() { Owner().SetActive(false); }

EnemyBase* EnemyTargetIndicator::Enemy() const { return _enemyBase.Get(); }

void EnemyTargetIndicator::Initialize(EnemyBase* enemy, std::optional<engine::Color> color, bool pulse,
                                      float pulseDuration, bool waver, float waverDuration, float scale,
                                      float laserLength) {
  _enemyBase = enemy;
  _defaultColor = color.value_or(TargetIndicatorColor);
  _pulsateDuration = pulseDuration;
  _waverDuration = waverDuration;
  TargetIndicatorScale = scale;
  Pulsating = pulse;
  Wavering = waver;
  LaserLength = laserLength;
  // Kept apart because Update overwrites the image's alpha, and each pulse must scale the full
  // value.
  _origAlpha = TargetIndicatorColor.a;
  _spriteRenderer = Owner().GetComponentInChildren<engine::Image>(true);
  if (engine::Image* sprite = _spriteRenderer.Get()) {
    sprite->color = TargetIndicatorColor;
    const std::string& look = TargetIndicatorType == IndicatorType::Circle ? CircleSprite : LaserSprite;
    if (!look.empty()) sprite->sprite = look;
  }
  _isInitialized = true;
}

void EnemyTargetIndicator::Update() {
  engine::Image* sprite = _spriteRenderer.Get();
  if (!sprite || (!Pulsating && !Wavering)) return;
  const float t = static_cast<float>(runtime().Clock().Time());
  // A duration of 0 would divide by zero. The duration covers one way: at 2 seconds, time 3 gives
  // PingPong(1.5, 1) = 0.5, half the alpha, on the way down.
  if (Pulsating && _pulsateDuration > 0)
    sprite->color.a = _origAlpha * engine::Mathf::PingPong(t / _pulsateDuration, 1);
  if (Wavering && _waverDuration > 0) {
    // Maps 0..1 to 0.8..1.2: 0 gives 0.8, 0.5 gives 1 and 1 gives 1.2. It multiplies the
    // configured scale, so the swing does not accumulate.
    const float swing = 1 + WaverAmount * (2 * engine::Mathf::PingPong(t / _waverDuration, 1) - 1);
    const float size = TargetIndicatorScale * swing;
    sprite->Owner().GetTransform().SetLocalScale({size, size, 1});
  }
}

}  // namespace tamo::UGUI
