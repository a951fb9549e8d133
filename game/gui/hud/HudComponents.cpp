/*
 * Ties the names used in content to the HUD's component classes and to the members that content
 * may fill in. Each Register call takes a class and its content name, and the Field calls chained
 * on it pair a string with a member pointer. The strings are the contract with authored data and
 * the pointers follow the C++ code, so a renamed member needs a new pointer here while its string
 * stays the same.
 */
#include "engine/content/ComponentTypes.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/gui/hud/AttackTargetReticle.h"
#include "game/gui/hud/EnemyTargetIndicator.h"
#include "game/gui/hud/HPBar.h"
#include "game/gui/hud/HUDManager.h"
#include "game/gui/hud/RoomNumberLabel.h"
#include "game/gui/hud/SwarmIndicator.h"
#include "game/gui/hud/TimedGuiPopup.h"

namespace tamo::UGUI {

void RegisterHudComponents(engine::ComponentTypes& types) {
  // Only authored references are listed. The last seen room index is running state and stays
  // private to the class.
  types.Register<HUDManager>("HUDManager")
      .Field("killCountTxt", &HUDManager::killCountTxt)
      .Field("HPBar", &HUDManager::HPBar)
      .Field("GoToNextScene", &HUDManager::GoToNextScene)
      .Field("ipText", &HUDManager::ipText)
      .Field("swarmIndicatorContainer", &HUDManager::swarmIndicatorContainer)
      .Field("XPBar", &HUDManager::XPBar)
      .Field("levelTxt", &HUDManager::levelTxt)
      .Field("ObjectsToShowOrHide", &HUDManager::ObjectsToShowOrHide);
  // Taking a member's address from here needs access to it, which is why these underscored fields
  // are public in their class.
  types.Register<SwarmIndicator>("SwarmIndicator")
      .Field("_roomFillImages", &SwarmIndicator::_roomFillImages)
      .Field("_swarmCountText", &SwarmIndicator::_swarmCountText);
  // This is the health bar component that floats over characters. The "HPBar" string in the HUD's
  // own list is something else, a field there that refers to an Image. The measured widths, the
  // routine handles and the other running values of the bar are not offered to content.
  types.Register<HPBar>("HPBar")
      .Field("ForegroundColor", &HPBar::ForegroundColor)
      .Field("ForegroundSprite", &HPBar::ForegroundSprite)
      .Field("BackgroundColor", &HPBar::BackgroundColor)
      .Field("BackgroundSprite", &HPBar::BackgroundSprite)
      .Field("ShowText", &HPBar::ShowText)
      .Field("HPText", &HPBar::HPText)
      .Field("DamageText", &HPBar::DamageText)
      .Field("UseWorldScale", &HPBar::UseWorldScale)
      .Field("FlashWhenChanged", &HPBar::FlashWhenChanged)
      .Field("FlashDuration", &HPBar::FlashDuration)
      .Field("SmoothChange", &HPBar::SmoothChange)
      .Field("SmoothDuration", &HPBar::SmoothDuration)
      .Field("DamageTextRiseSpeed", &HPBar::DamageTextRiseSpeed)
      .Field("MyRect", &HPBar::MyRect);
  types.Register<RoomNumberLabel>("RoomNumberLabel").Field("_textMeshPro", &RoomNumberLabel::_textMeshPro);
  types.Register<AttackTargetReticle>("AttackTargetReticle")
      .Field("_assetContainer", &AttackTargetReticle::_assetContainer);
  // The first three members are declared in GuiPanelBase, so their pointers name that class, yet
  // they are listed under the popup's own name along with the fields it adds.
  types.Register<TimedGuiPopup>("TimedGuiPopup")
      .Field("myHeader", &GuiPanelBase::myHeader)
      .Field("allowMultiple", &GuiPanelBase::allowMultiple)
      .Field("CausesPause", &GuiPanelBase::CausesPause)
      .Field("Duration", &TimedGuiPopup::Duration)
      .Field("CounterText", &TimedGuiPopup::CounterText)
      .Field("InputFunctionOnDisable", &TimedGuiPopup::InputFunctionOnDisable)
      .Field("InputParameters", &TimedGuiPopup::InputParameters);
  using Indicator = EnemyTargetIndicator;
  // The indicator type is written in content as a word, and the table beside the field maps each
  // word to its enumerator. A new enumerator needs a row there before content can name it.
  types.Register<Indicator>("EnemyTargetIndicator")
      .Field("TargetIndicatorColor", &Indicator::TargetIndicatorColor)
      .Field("TargetIndicatorScale", &Indicator::TargetIndicatorScale)
      .Field("TargetIndicatorType", &Indicator::TargetIndicatorType,
             {{"LaserSight", Indicator::IndicatorType::LaserSight},
              {"Circle", Indicator::IndicatorType::Circle}})
      .Field("Pulsating", &Indicator::Pulsating)
      .Field("Wavering", &Indicator::Wavering)
      .Field("LaserSprite", &Indicator::LaserSprite)
      .Field("CircleSprite", &Indicator::CircleSprite)
      .Field("LaserLength", &Indicator::LaserLength);
}

}  // namespace tamo::UGUI
