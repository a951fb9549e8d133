/*
 * Registers the window components under the names content uses, and ties each listed field name to
 * a member pointer. The strings are the contract with content: a member can be renamed freely in
 * C++ as long as its string stays the same. Members that the windows fill while running, such as
 * SkillSelectWindow::Skills, are left out.
 */
#include "game/gui/windows/WindowComponents.h"

#include "engine/content/ComponentTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/gui/UiClickable.h"
#include "game/gui/windows/HyperlinkOpener.h"
#include "game/gui/windows/InterfaceScale.h"
#include "game/gui/windows/MenuWindow.h"
#include "game/gui/windows/ResultWindow.h"
#include "game/gui/windows/SettingsPanel.h"
#include "game/gui/windows/SkillSelectWindow.h"

namespace tamo::UGUI {

void RegisterWindowComponents(engine::ComponentTypes& types) {
  // MenuWindow tests each of these refs before use, so an unset one switches off only its own
  // part: without progressBar, the number is still drawn.
  types.Register<MenuWindow>("MenuWindow")
      .Field("ButtonHost", &MenuWindow::ButtonHost)
      .Field("ButtonJoin", &MenuWindow::ButtonJoin)
      .Field("InputFieldIpAddress", &MenuWindow::InputFieldIpAddress)
      .Field("progressText", &MenuWindow::progressText)
      .Field("progressBar", &MenuWindow::progressBar)
      .Field("Hamburger", &MenuWindow::Hamburger);
  // Slot picks the selections by number, so Selection1 shows OfferedSkills[1]. Swapping two of the
  // pointers here would swap the skills on screen.
  types.Register<SkillSelectWindow>("SkillSelectWindow")
      .Field("Selection0", &SkillSelectWindow::Selection0)
      .Field("Selection1", &SkillSelectWindow::Selection1)
      .Field("Selection2", &SkillSelectWindow::Selection2)
      .Field("HeaderText", &SkillSelectWindow::HeaderText)
      .Field("DescriptionText", &SkillSelectWindow::DescriptionText)
      .Field("ConfirmButton", &SkillSelectWindow::ConfirmButton);
  // With a RoomManager present, OnEnable overwrites RoomNumberText and InfoText, so text authored
  // on those two is replaced when the window opens.
  types.Register<ResultWindow>("ResultWindow")
      .Field("ChapterNameText", &ResultWindow::ChapterNameText)
      .Field("RoomNumberText", &ResultWindow::RoomNumberText)
      .Field("InfoTextArea", &ResultWindow::InfoTextArea)
      .Field("InfoText", &ResultWindow::InfoText);
  using S = SettingsPanel;
  // Listen skips an unset slider and is called only from Awake, so the slider refs have to be
  // filled before Awake runs. The bools behind the switches are not bound, since ShowSwitches
  // loads them from stored settings.
  types.Register<S>("SettingsPanel")
      .Field("soundBG", &S::soundBG)
      .Field("soundText", &S::soundText)
      .Field("musicBG", &S::musicBG)
      .Field("musicText", &S::musicText)
      .Field("shakeBG", &S::shakeBG)
      .Field("shakeText", &S::shakeText)
      .Field("colourBlindBG", &S::colourBlindBG)
      .Field("colourBlindText", &S::colourBlindText)
      .Field("xPosSlider", &S::xPosSlider)
      .Field("zPosSlider", &S::zPosSlider)
      .Field("xRotSlider", &S::xRotSlider)
      .Field("yRotSlider", &S::yRotSlider)
      .Field("zoomSlider", &S::zoomSlider)
      .Field("xPosText", &S::xPosText)
      .Field("zPosText", &S::zPosText)
      .Field("xRotText", &S::xRotText)
      .Field("yRotText", &S::yRotText)
      .Field("zoomText", &S::zoomText)
      .Field("musicVolumeSlider", &S::musicVolumeSlider)
      .Field("soundVolumeSlider", &S::soundVolumeSlider)
      .Field("uiScaleSlider", &S::uiScaleSlider)
      .Field("musicVolumeText", &S::musicVolumeText)
      .Field("soundVolumeText", &S::soundVolumeText)
      .Field("uiScaleText", &S::uiScaleText);
  types.Register<HyperlinkOpener>("HyperlinkOpener")
      .Field("OnHoverColorChange", &HyperlinkOpener::OnHoverColorChange)
      .Field("HoverColor", &HyperlinkOpener::HoverColor);
  // Registered by name alone, with no field for content to fill.
  types.Register<InterfaceScale>("InterfaceScale");
}

}  // namespace tamo::UGUI
