/*
 * Runs the main menu: it registers itself as the device's menu, keeps the join button's parameter
 * in step with the typed address, and draws the best progress held in the preferences store. Start
 * subscribes to the address field, and OnDestroy unsubscribes with the id kept in
 * _addressListener. Refresh runs on start and on each enable, so progress saved by a finished
 * match shows when the menu comes back.
 */
#include "game/gui/windows/MenuWindow.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/DeviceInstance.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/Debug.h"
#include "game/gui/UiClickable.h"
#include "game/settings/PreferencesKeys.h"

namespace tamo::UGUI {

MenuWindow* MenuWindow::Instance(engine::Runtime& runtime) {
  return engine::DeviceInstance<MenuWindow>::Get(runtime);
}

void MenuWindow::Awake() { engine::DeviceInstance<MenuWindow>::Set(runtime(), this); }

void MenuWindow::Start() {
  GuiWindowBase::Start();
  if (engine::Image* host = ButtonHost.Get())
    if (auto* label = host->Owner().GetComponentInChildren<engine::Text>(true)) label->text = "PLAY";
  // Joining stays on the menu beside hosting: a player on a desktop joins a friend's
  // match by typing its address.
  if (engine::InputField* field = InputFieldIpAddress.Get()) {
    // The listener holds a Ref and resolves it on each call, so an edit that arrives after the
    // menu is gone does nothing.
    engine::Ref<MenuWindow> self(this);
    _addressListener = field->onValueChanged.AddListener([self](const std::string&) {
      if (MenuWindow* menu = self.Get()) menu->HandAddressToJoin();
    });
  }
  // The listener runs only on an edit, so this call hands over the text the field starts with.
  HandAddressToJoin();
  Refresh();
}

void MenuWindow::OnEnable() {
  GuiWindowBase::OnEnable();
  Refresh();
}

void MenuWindow::OnDestroy() {
  if (engine::InputField* field = InputFieldIpAddress.Get())
    field->onValueChanged.RemoveListener(_addressListener);
  engine::DeviceInstance<MenuWindow>::Clear(runtime(), this);
}

void MenuWindow::HandAddressToJoin() {
  engine::Image* join = ButtonJoin.Get();
  engine::InputField* field = InputFieldIpAddress.Get();
  UiClickable* button = join ? join->Owner().GetComponent<UiClickable>() : nullptr;
  if (button && field) button->OnPointerupParamsChanged(*field);
}

void MenuWindow::Refresh() {
  // A damaged store could hold any number: the text shows it, the bar stays in its frame.
  const int best = ReadInt(runtime().Prefs(), PreferencesKeys::HighestRoom);
  if (engine::Text* text = progressText.Get())
    text->text = "<size=150%><color=\"orange\">" + std::to_string(best) + "</color></size>/ 30";
  engine::Image* bar = progressBar.Get();
  engine::RectTransform* rect = bar ? bar->Owner().GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  // The cast comes before the division, which keeps the fraction: a best of 12 gives 0.4 and a
  // width of 164, while 45 is held at 1 and 410.
  const float share = std::clamp(static_cast<float>(best) / ProgressRooms, 0.f, 1.f);
  const float width = share * ProgressBarWidth;
  // Only the width changes; the height is read back from the rect.
  rect->SetSize({width, rect->Size().y});
  Debug::Log(runtime(), fmt::format("{}", width));
  Debug::Log(runtime(), fmt::format("SET SIZE TO: ({}, {})", rect->Size().x, rect->Size().y));
}

void MenuWindow::ToggleHamburger() {
  if (engine::SceneObject* menu = Hamburger.Get()) menu->SetActive(!menu->ActiveSelf());
}

}  // namespace tamo::UGUI
