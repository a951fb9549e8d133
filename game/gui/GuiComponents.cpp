/*
 * Registers the GUI's component types by name, together with the members that can be set by field
 * name. Enumerated fields also pass a table from names to values. Panels share one field list
 * through RegisterPanel, while RegisterWindowComponents and RegisterHudComponents add their own
 * types from within the same call, so a single call to RegisterGuiComponents covers them all.
 */
#include "engine/content/ComponentTypes.h"
#include "game/gui/GDPRScreen.h"
#include "game/gui/GuiManager.h"
#include "game/gui/RoomUITransition.h"
#include "game/gui/UIAnimator.h"
#include "game/gui/UiClickable.h"
#include "game/gui/UiInputManager.h"
#include "game/gui/hud/HUDManager.h"
#include "game/gui/windows/MenuWindow.h"
#include "game/gui/windows/ResultWindow.h"
#include "game/gui/windows/SettingsPanel.h"
#include "game/gui/windows/SkillSelectWindow.h"
#include "game/gui/windows/WindowComponents.h"

namespace tamo::UGUI {
namespace {

// A new enumerator needs an entry here too, or a panel's TargetCanvas has no name for it. Like the
// two tables below, this one is built during static initialization, so registration must not run
// from another file's static initializer, where it could still be empty.
const std::vector<std::pair<std::string, Canvases>> kCanvasNames = {
    {"MENU", Canvases::MENU},
    {"UPDATING", Canvases::UPDATING},
    {"WINDOW", Canvases::WINDOW},
    {"POPUP", Canvases::POPUP},
    {"HUD_UPDATING", Canvases::HUD_UPDATING},
    {"HUD_CONTROLS", Canvases::HUD_CONTROLS},
    {"ALWAYS_ON_TOP", Canvases::ALWAYS_ON_TOP}};
// The names stand for spaced values, such as NORMAL for 30 and IMPORTANT for 50, so an entry's
// position in the table is not its value.
const std::vector<std::pair<std::string, Priorities>> kPriorityNames = {
    {"NONE", Priorities::NONE},
    {"SMALL", Priorities::SMALL},
    {"NORMAL", Priorities::NORMAL},
    {"IMPORTANT", Priorities::IMPORTANT},
    {"VERY_IMPORTANT", Priorities::VERY_IMPORTANT},
    {"CRITICAL", Priorities::CRITICAL}};
const std::vector<std::pair<std::string, Behaviors>> kBehaviorNames = {
    {"BACKGROUND", Behaviors::BACKGROUND}, {"NORMAL", Behaviors::NORMAL}, {"ON_TOP", Behaviors::ON_TOP}};

// The member pointers belong to GuiPanelBase, so T has to derive from it. A field added here
// reaches every panel type registered below; a field of T's own would need a registration of its
// own.
template <class T>
void RegisterPanel(engine::ComponentTypes& types, const std::string& name) {
  types.Register<T>(name)
      .Field("myHeader", &GuiPanelBase::myHeader)
      .Field("allowMultiple", &GuiPanelBase::allowMultiple)
      .Field("myPriority", &GuiPanelBase::myPriority, kPriorityNames)
      .Field("myBehavior", &GuiPanelBase::myBehavior, kBehaviorNames)
      .Field("TargetCanvas", &GuiPanelBase::TargetCanvas, kCanvasNames)
      .Field("CausesPause", &GuiPanelBase::CausesPause);
}

}  // namespace

// The quoted names are separate from the C++ members: renaming a member leaves its field name as
// it was, while changing the string changes the name that content has to use.
void RegisterGuiComponents(engine::ComponentTypes& types) {
  types.Register<GuiManager>("GuiManager")
      .Field("GuiState", &GuiManager::GuiState,
             {{"MAINMENU", GUISTATES::MAINMENU}, {"GAME", GUISTATES::GAME}})
      .Field("MenuCanvas", &GuiManager::MenuCanvas)
      .Field("MenuOverlayCanvas", &GuiManager::MenuOverlayCanvas)
      .Field("WindowCanvas", &GuiManager::WindowCanvas)
      .Field("PopUpCanvas", &GuiManager::PopUpCanvas)
      .Field("HUDOverlayCanvas", &GuiManager::HUDOverlayCanvas)
      .Field("HUDControlsCanvas", &GuiManager::HUDControlsCanvas)
      .Field("AlwaysOnTopCanvas", &GuiManager::AlwaysOnTopCanvas)
      .Field("WindowTemplates", &GuiManager::WindowTemplates)
      .Field("PopupTemplates", &GuiManager::PopupTemplates)
      .Field("MessageTemplates", &GuiManager::MessageTemplates)
      .Field("GDPRTemplate", &GuiManager::GDPRTemplate)
      .Field("loadingScreen", &GuiManager::loadingScreen)
      .Field("roomLoadingScreen", &GuiManager::roomLoadingScreen);
  // The two base classes are registered as types themselves, so a plain window or popup needs no
  // class of its own.
  RegisterPanel<GuiWindowBase>(types, "GuiWindowBase");
  RegisterPanel<GuiPopUpBase>(types, "GuiPopUpBase");
  RegisterPanel<MenuWindow>(types, "MenuWindow");
  RegisterPanel<SkillSelectWindow>(types, "SkillSelectWindow");
  RegisterPanel<ResultWindow>(types, "ResultWindow");
  RegisterPanel<SettingsPanel>(types, "SettingsPanel");
  RegisterWindowComponents(types);
  // A message does not go through RegisterPanel: it has a header, content and duration, but no
  // priority, behavior or canvas field here.
  types.Register<GuiMessageBase>("GuiMessageBase")
      .Field("myHeader", &GuiMessageBase::myHeader)
      .Field("myContent", &GuiMessageBase::myContent)
      .Field("myDuration", &GuiMessageBase::myDuration);
  // Registered without fields, so this type and the next can be created by name but have nothing
  // to set through this table.
  types.Register<GDPRScreen>("GDPRScreen");
  types.Register<RoomUITransition>("RoomUITransition");
  types.Register<UiInputManager>("UiInputManager")
      .Field("supportEmail", &UiInputManager::supportEmail)
      .Field("termsUrl", &UiInputManager::termsUrl)
      .Field("privacyUrl", &UiInputManager::privacyUrl);
  // Held, pointer down and pointer up each have the same three fields: a function, its parameters
  // and its animators. A change to one group usually belongs in all three.
  types.Register<UiClickable>("UiClickable")
      .Field("IsPrompt", &UiClickable::IsPrompt)
      .Field("IsToggle", &UiClickable::IsToggle)
      .Field("PromptTarget", &UiClickable::PromptTarget)
      .Field("CanBeHeld", &UiClickable::CanBeHeld)
      .Field("HeldFunction", &UiClickable::HeldFunction)
      .Field("HeldParameters", &UiClickable::HeldParameters)
      .Field("HeldAnimators", &UiClickable::HeldAnimators)
      .Field("PointerDownFuction", &UiClickable::PointerDownFuction)
      .Field("PointerDownParameters", &UiClickable::PointerDownParameters)
      .Field("PointerDownAnimators", &UiClickable::PointerDownAnimators)
      .Field("PointerUpFunction", &UiClickable::PointerUpFunction)
      .Field("PointerUpParameters", &UiClickable::PointerUpParameters)
      .Field("PointerUpAnimators", &UiClickable::PointerUpAnimators);
  // Both animation types expose the address inherited from UIAnimationBase under the shorter name
  // "asset", so they are pointed at their data in the same way.
  types.Register<UITransformAnimation>("UITransformAnimation").Field("asset", &UIAnimationBase::assetAddress);
  types.Register<UIImageColorAnimation>("UIImageColorAnimation")
      .Field("asset", &UIAnimationBase::assetAddress);
  // The names of PlayType are written in place, as GuiState's are above, because no other field
  // here uses them; the shared tables at the top serve the panels.
  types.Register<UIAnimator>("UIAnimator")
      .Field("Animations", &UIAnimator::Animations)
      .Field("playType", &UIAnimator::playType,
             {{"Simultaneous", PlayType::Simultaneous},
              {"Consecutive", PlayType::Consecutive},
              {"DEFAULT", PlayType::DEFAULT}})
      .Field("playOnStart", &UIAnimator::playOnStart)
      .Field("playOnEnable", &UIAnimator::playOnEnable);
  RegisterHudComponents(types);
}

}  // namespace tamo::UGUI
