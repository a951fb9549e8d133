#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/ui/Canvas.h"
#include "game/gui/GlobalGuiValues.h"
#include "game/gui/GuiMessageBase.h"
#include "game/gui/GuiPanelBase.h"

namespace tamo::engine {
class ComponentTypes;
class Runtime;
}  // namespace tamo::engine

namespace tamo::UGUI {

// The render layer of everything on the GUI's canvases.
inline constexpr int UiLayer = 5;

// The owner of the device's screen layers and of every window, popup and message shown on
// them by header. Game code reaches it through the GuiPort, buttons through the UI command
// dispatcher. One per device: a second one destroys its own object.
//
// Templates are content addresses. When the manager starts it builds each one once, inside
// an inactive holder, so the header a template carries can be read without the template
// ever waking or showing; the windows, popups and messages put on screen are new copies
// from the same address.
class GuiManager : public engine::Behaviour {
 public:
  GUISTATES GuiState = GUISTATES::MAINMENU;
  engine::Ref<engine::Canvas> MenuCanvas, MenuOverlayCanvas, WindowCanvas, PopUpCanvas, HUDOverlayCanvas,
      HUDControlsCanvas, AlwaysOnTopCanvas;
  std::vector<std::string> WindowTemplates;
  std::vector<std::string> PopupTemplates;
  std::vector<std::string> MessageTemplates;
  std::string GDPRTemplate;
  std::string loadingScreen;
  std::string roomLoadingScreen;
  // Seconds between the start (with consent given) and the analytics hand-over.
  static constexpr double InitAnalyticsDelay = 0.5;
  // How long an analytics session may idle before the next event starts a new one.
  static constexpr double AnalyticsIdleTimeout = 30 * 60;

  static GuiManager* Instance();
  static GuiManager* Instance(engine::Runtime& runtime);
  bool IsReady() const { return _isReady; }

  void ChangeState(GUISTATES nState);
  void OpenWindow(const std::string& windowName, bool addToHistory);
  void OpenWindow(GuiWindowBase* windowToCreate, bool addToHistory);
  void CloseWindow(GuiWindowBase* windowToClose);
  void CloseWindowByHeader(const std::string& header);
  void BackButtonPressed();
  void OpenPopUp(const std::string& popupName);
  void OpenPopUp(GuiPopUpBase* popupToCreate);
  void ClosePopUp(GuiPopUpBase* popupToClose);
  void ClosePopUp(bool value);
  GuiMessageBase* ShowMessage(const std::string& messageName, bool instant, bool autoHide);
  void ShowMessage(GuiMessageBase* gmb, bool autoHide);
  GuiMessageBase* ShowMessage(const std::string& header, const std::string& message, float duration,
                              bool autoHide);
  void HideMessage(GuiMessageBase* gmb);
  void ShowLoadingScreen(bool show);
  void ShowRoomLoadingScreen();
  void InitAnalytics();

  engine::Canvas* enumToCanvas(Canvases canvas) const;
  GuiWindowBase* getWindowByHeader(const std::string& name) const;
  GuiPopUpBase* getPopupByName(const std::string& name) const;
  GuiMessageBase* getMessageByName(const std::string& name) const;

  // What is on the screen, for the commands and for tests.
  const std::vector<engine::Ref<GuiWindowBase>>& WindowStack() const { return _WindowStack; }
  const std::vector<engine::Ref<GuiPopUpBase>>& PopUpStack() const { return _PopUpStack; }
  const std::vector<engine::Ref<GuiMessageBase>>& MessageStack() const { return _MessageStack; }
  const std::vector<engine::Ref<GuiWindowBase>>& WindowHistory() const { return _WindowHistory; }

  // The first live window or popup instance that answers to `View` (UiCommandTargets.h).
  template <class View>
  View* FindView() const {
    for (const auto& window : _WindowStack)
      if (auto* view = window && !window->IsDestroying() ? dynamic_cast<View*>(window.Get()) : nullptr)
        return view;
    for (const auto& popup : _PopUpStack)
      if (auto* view = popup && !popup->IsDestroying() ? dynamic_cast<View*>(popup.Get()) : nullptr)
        return view;
    return nullptr;
  }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void BuildPrototypes();
  template <class T>
  void BuildPrototypesOf(const std::vector<std::string>& addresses, std::vector<engine::Ref<T>>& into);
  void BindPort();
  void ConsentCheck();
  void RequestPause(bool pause) const;
  engine::SceneObject* CreateCopy(const std::string& address, engine::Canvas* under);
  engine::Routine showMessageOnScreenCor(engine::Ref<GuiMessageBase> gmb);
  engine::Routine InitAnalyticsLater();

  bool _isReady = false;
  engine::Ref<engine::SceneObject> _templateHolder;
  std::vector<engine::Ref<GuiWindowBase>> _windowPrototypes;
  std::vector<engine::Ref<GuiPopUpBase>> _popupPrototypes;
  std::vector<engine::Ref<GuiMessageBase>> _messagePrototypes;
  std::vector<engine::Ref<GuiWindowBase>> _WindowStack;
  std::vector<engine::Ref<GuiPopUpBase>> _PopUpStack;
  std::vector<engine::Ref<GuiMessageBase>> _MessageStack;
  std::vector<engine::Ref<GuiWindowBase>> _WindowHistory;
};

// Names the GUI's components for content: the manager, the window, popup and message
// bases, the consent screen, the clickable control and the UI animations.
void RegisterGuiComponents(engine::ComponentTypes& types);

}  // namespace tamo::UGUI
