#pragma once

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class Image;
class RectTransform;
class Text;
}  // namespace tamo::engine

namespace tamo::UGUI {

// The health bar that floats over a character (players and enemies own one each). Its
// object sits in the world above the character; what it shows is a screen element that
// follows that point through the UI's projection (a WorldFollower in its frame), so it
// always faces the viewer and the UI drawer draws it like any other image and label.
//
// The foreground's width shows the health: full at the width it was authored with.
// Changes animate over SmoothDuration, may flash the bar, and float a damage or heal
// number up for half a second.
class HPBar : public engine::Behaviour {
 public:
  engine::Color ForegroundColor = engine::Color::Green();
  engine::Ref<engine::Image> ForegroundSprite;
  engine::Color BackgroundColor = engine::Color::Black();
  engine::Ref<engine::Image> BackgroundSprite;
  bool ShowText = false;
  engine::Ref<engine::Text> HPText;
  engine::Ref<engine::Text> DamageText;
  // Keeps the bar at its authored size whatever the character's scale; off, a character
  // scaled up carries a bar scaled up with it.
  bool UseWorldScale = true;
  bool FlashWhenChanged = false;
  float FlashDuration = 0.3f;
  bool SmoothChange = true;
  float SmoothDuration = 0.2f;
  // How fast the damage number rises, in canvas units per second.
  float DamageTextRiseSpeed = 60;
  // The frame that follows the character on the screen; its own rectangle when not authored.
  engine::Ref<engine::RectTransform> MyRect;

  // Shows `current` of `max`. The first call at full health only takes the numbers in.
  void UpdateVisuals(float current, float max);
  // Puts the colours and the health number's visibility on the elements, as they stand now.
  void ApplyLook();

  float ShownHealth() const { return _curhp; }
  float ShownMax() const { return _shownMax; }
  // The foreground's width now, and at full health (canvas units).
  float ForegroundWidth() const;
  float FullWidth() const { return _origSizeX; }

  void Awake() override;
  void Start() override;

 private:
  void Prepare();
  void SetForegroundWidth(float width);
  float TargetWidth(float max) const;
  engine::Routine FloatDamageText();
  engine::Routine Flash();
  engine::Routine AnimateWidth(float max);

  bool _prepared = false;
  float _curhp = 0;
  float _shownMax = 0;
  float _origSizeX = 0, _origSizeY = 0;
  engine::RoutineHandle _flashHandle, _smoothHandle, _DmgTextHandle;
  float _smoothTarget = 0, _smoothStart = 0;
  engine::Vector2 _dmgTextPos;
  bool _firstVisualUpdate = true;
};

}  // namespace tamo::UGUI
