#include "game/gui/hud/HPBar.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/math/Mathf.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/gui/hud/HudText.h"

namespace tamo::UGUI {

namespace {
constexpr float DamageTextSeconds = 0.5f;

engine::RectTransform* RectOf(const engine::Image* image) {
  return image ? image->Owner().GetComponent<engine::RectTransform>() : nullptr;
}
}  // namespace

void HPBar::Awake() { Prepare(); }

// Bars of enemies start hidden, and a hidden object has not woken when the enemy sets its
// bar up: every entry point takes the authored sizes first.
void HPBar::Prepare() {
  if (_prepared) return;
  _prepared = true;
  if (!MyRect) MyRect = Owner().GetComponent<engine::RectTransform>();
  if (const engine::RectTransform* foreground = RectOf(ForegroundSprite.Get())) {
    const engine::Vector2 size = foreground->Size();
    _origSizeX = size.x;
    _origSizeY = size.y;
  }
  if (engine::Text* damage = DamageText.Get())
    if (auto* rect = damage->Owner().GetComponent<engine::RectTransform>())
      _dmgTextPos = rect->anchoredPosition;
}

void HPBar::Start() {
  Prepare();
  ApplyLook();
  // A screen element never takes the character's scale by itself; without UseWorldScale
  // it is given the scale the bar's point has in the world.
  if (engine::RectTransform* frame = MyRect.Get(); frame && !UseWorldScale && &frame->Owner() != &Owner()) {
    const engine::Vector3 world = GetTransform().LossyScale();
    frame->Owner().GetTransform().SetLocalScale({world.x, world.y, 1});
  }
  if (engine::SceneObject* parent = Owner().Parent()) Owner().SetLayer(parent->Layer());
}

void HPBar::ApplyLook() {
  Prepare();
  if (engine::Image* foreground = ForegroundSprite.Get(); foreground && !_flashHandle.IsRunning())
    foreground->color = ForegroundColor;
  if (engine::Image* background = BackgroundSprite.Get()) background->color = BackgroundColor;
  if (engine::Text* text = HPText.Get()) text->Owner().SetActive(ShowText);
}

float HPBar::ForegroundWidth() const {
  const engine::RectTransform* foreground = RectOf(ForegroundSprite.Get());
  return foreground ? foreground->Size().x : 0;
}

void HPBar::SetForegroundWidth(float width) {
  if (engine::RectTransform* foreground = RectOf(ForegroundSprite.Get()))
    foreground->SetSize({width, _origSizeY});
}

float HPBar::TargetWidth(float max) const {
  // A bar without a maximum shows nothing rather than a width of no number.
  if (!(max > 0)) return 0;
  return std::max(0.f, _smoothTarget / max * _origSizeX);
}

void HPBar::UpdateVisuals(float current, float max) {
  Prepare();
  // The owner may have changed the colours or the text's visibility since the start.
  ApplyLook();
  _shownMax = max;
  if (_firstVisualUpdate) {
    if (engine::Text* text = HPText.Get()) text->text = WholeNumber(max);
    _firstVisualUpdate = false;
    _curhp = max;
    // The first news is the starting health. A copy that hears of its character first
    // when it is already hurt (another device's player, an enemy on a client) shows that
    // change from full health, rather than a full bar for a hurt character.
    if (current >= max) {
      _curhp = current;
      return;
    }
  }

  if (engine::Text* damage = DamageText.Get()) {
    const float difference = _curhp - current;
    if (difference > 0) {
      damage->color = engine::Color::Red();
      damage->text = "-" + WholeNumber(difference);
      damage->Owner().SetActive(true);
    } else if (difference < 0) {
      damage->color = engine::Color::Green();
      damage->text = "+" + WholeNumber(-difference);
      damage->Owner().SetActive(true);
    }
    if (damage->Owner().ActiveSelf())
      _DmgTextHandle = runtime().StartRoutine(FloatDamageText(), engine::Segment::Update, &Owner());
  }

  _curhp = current;
  if (ShowText)
    if (engine::Text* text = HPText.Get()) text->text = WholeNumber(current);

  if (FlashWhenChanged && !_flashHandle.IsRunning())
    _flashHandle = runtime().StartRoutine(Flash(), engine::Segment::Update, &Owner());

  if (SmoothChange) {
    _smoothTarget = current;
    if (_smoothHandle.IsRunning()) return;  // the running animation reads the new target
    _smoothStart = ForegroundWidth();
    _smoothHandle = runtime().StartRoutine(AnimateWidth(max), engine::Segment::Update, &Owner());
  } else {
    _smoothTarget = current;
    SetForegroundWidth(TargetWidth(max));
  }
}

engine::Routine HPBar::FloatDamageText() {
  engine::Text* text = DamageText.Get();
  auto* rect = text ? text->Owner().GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) co_return;
  engine::Ref<engine::RectTransform> place(rect);
  place->anchoredPosition = _dmgTextPos;
  float elapsed = 0;
  while (elapsed < DamageTextSeconds) {
    const float step = runtime().Clock().DeltaTime();
    elapsed += step;
    if (engine::RectTransform* at = place.Get()) at->anchoredPosition.y += step * DamageTextRiseSpeed;
    co_await engine::NextFrame();
  }
  if (engine::RectTransform* at = place.Get()) {
    at->Owner().SetActive(false);
    at->anchoredPosition = _dmgTextPos;
  }
  co_await engine::NextFrame();
}

engine::Routine HPBar::Flash() {
  engine::Image* foreground = ForegroundSprite.Get();
  if (!foreground) co_return;
  engine::Ref<engine::Image> bar(foreground);
  bar->color = ForegroundColor;
  float elapsed = 0;
  while (elapsed < FlashDuration) {
    elapsed += runtime().Clock().DeltaTime();
    const float t = static_cast<float>(runtime().Clock().Time());
    if (engine::Image* at = bar.Get())
      at->color =
          engine::Color::Lerp(ForegroundColor, engine::Color::White(), engine::Mathf::PingPong(2 * t, 1));
    co_await engine::NextFrame();
  }
  if (engine::Image* at = bar.Get()) at->color = ForegroundColor;
  co_await engine::NextFrame();
}

engine::Routine HPBar::AnimateWidth(float max) {
  float elapsed = 0;
  while (elapsed < SmoothDuration) {
    elapsed += runtime().Clock().DeltaTime();
    const float t = SmoothDuration > 0 ? engine::Mathf::Clamp01(elapsed / SmoothDuration) : 1.f;
    SetForegroundWidth(engine::Mathf::LerpUnclamped(_smoothStart, TargetWidth(max), t));
    co_await engine::NextFrame();
  }
  SetForegroundWidth(TargetWidth(max));
  co_await engine::NextFrame();
  // A change that came in the last frame found this routine still running and left its
  // target here: it is shown, not lost.
  SetForegroundWidth(TargetWidth(max));
}

}  // namespace tamo::UGUI
