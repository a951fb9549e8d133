#pragma once

#include "engine/core/Object.h"
#include "game/gui/GuiPanelBase.h"
#include "game/gui/UiCommandTargets.h"

namespace tamo::engine {
class Image;
class InputField;
class Runtime;
class SceneObject;
class Text;
}  // namespace tamo::engine

namespace tamo::UGUI {

// The main menu: hosting, joining a typed address, the side menu, and the player's best
// progress (the highest room finished, out of 30) as a number and a bar.
class MenuWindow : public GuiWindowBase, public MainMenuView {
 public:
  engine::Ref<engine::Image> ButtonHost, ButtonJoin;
  engine::Ref<engine::InputField> InputFieldIpAddress;
  engine::Ref<engine::Text> progressText;
  engine::Ref<engine::Image> progressBar;
  engine::Ref<engine::SceneObject> Hamburger;

  // The rooms the progress counts up to, and the bar's width (canvas units) when all are done.
  static constexpr int ProgressRooms = 30;
  static constexpr float ProgressBarWidth = 410;

  static MenuWindow* Instance(engine::Runtime& runtime);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

  void Refresh() override;
  void ToggleHamburger() override;

 private:
  // The join button carries the typed address as its command's parameter.
  void HandAddressToJoin();
  int _addressListener = 0;
};

}  // namespace tamo::UGUI
