/*
 * Runs a device's GUI from one manager: start-up, the port's calls, the switch between menu and
 * game canvases, and the windows. Awake claims the runtime's single slot and fills the GuiPort;
 * Start then builds the templates, which must exist before a header can lead to a new window. An
 * open request shows a listed instance again or copies a template's address onto a canvas. Closing
 * only hides a window, so _WindowStack keeps it for reuse, while _WindowHistory holds the order in
 * which closing leads back.
 */
#include "game/gui/GuiManager.h"

#include <algorithm>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneObject.h"
#include "game/core/Debug.h"
#include "game/gui/GuiPort.h"
#include "game/gui/UiCommandTargets.h"
#include "game/player/PlayerController.h"
#include "game/settings/PreferencesKeys.h"

namespace tamo::UGUI {
namespace {

// Kept as a runtime service, so each runtime has its own manager slot.
struct GuiManagerState {
  engine::Ref<GuiManager> instance;
};

// A Ref can still give an object whose destruction has begun, so a non-null pointer alone is not
// enough.
template <class T>
bool Live(const engine::Ref<T>& ref) {
  T* at = ref.Get();
  return at && !at->IsDestroying();
}

// Searches from the back, so the newest entry wins. `item` must not be null, as null would match
// an empty entry.
template <class T>
int LastIndexOf(const std::vector<engine::Ref<T>>& list, const T* item) {
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
    if (list[i].Get() == item) return i;
  return -1;
}

// An empty name finds nothing. When two templates share a header, the one listed first answers.
template <class T>
T* FindByHeader(const std::vector<engine::Ref<T>>& list, const std::string& name) {
  if (name.empty()) return nullptr;
  for (const engine::Ref<T>& entry : list)
    if (Live(entry) && entry->myHeader == name) return entry.Get();
  return nullptr;
}

// Runs `change` with the canvas switched off, so the canvas lays out and draws the change
// whole, never half-way.
template <class F>
void WithCanvasOff(engine::Canvas* canvas, F&& change) {
  if (canvas) canvas->SetEnabled(false);
  change();
  if (canvas) canvas->SetEnabled(true);
}

}  // namespace

GuiManager* GuiManager::Instance() {
  engine::Runtime* runtime = engine::Runtime::CurrentOrNull();
  return runtime ? Instance(*runtime) : nullptr;
}

// Gives null before a manager has claimed the slot and again once its destruction starts, so
// callers must check.
GuiManager* GuiManager::Instance(engine::Runtime& runtime) {
  GuiManagerState* state = runtime.GetServices().Find<GuiManagerState>();
  GuiManager* manager = state ? state->instance.Get() : nullptr;
  return manager && !manager->IsDestroying() ? manager : nullptr;
}

// The first live manager keeps the slot. A second one leaves before BindPort, so the port stays
// bound to the first; a slot whose manager is gone is taken over.
void GuiManager::Awake() {
  GuiManagerState& state = runtime().GetServices().Get<GuiManagerState>();
  if (Live(state.instance) && state.instance.Get() != this) {
    runtime().Destroy(&Owner());
    return;
  }
  state.instance = this;
  // The screen layers outlive the rooms loaded under them.
  if (!Owner().Parent()) runtime().DontDestroyOnLoad(&Owner());
  BindPort();
}

void GuiManager::Start() {
  // A duplicate turned away in Awake must not build templates or put up the consent screen.
  if (Instance(runtime()) != this) return;
  _WindowStack.clear();
  _PopUpStack.clear();
  _MessageStack.clear();
  _WindowHistory.clear();
  BuildPrototypes();
  ChangeState(GuiState);
  ConsentCheck();
  _isReady = true;
}

void GuiManager::OnDestroy() {
  // Instance() no longer answers for a manager being destroyed, so the state is asked.
  GuiManagerState* state = runtime().GetServices().Find<GuiManagerState>();
  // Only the manager holding the slot cleans up; a rejected duplicate has no stack entries of its
  // own.
  if (!state || state->instance.Get() != this) return;
  _isReady = false;
  for (engine::Ref<engine::Canvas>* canvas : {&MenuCanvas, &MenuOverlayCanvas, &WindowCanvas, &PopUpCanvas,
                                              &HUDOverlayCanvas, &HUDControlsCanvas, &AlwaysOnTopCanvas})
    if (engine::Canvas* live = canvas->Get()) live->SetEnabled(false);
  for (engine::Ref<GuiWindowBase>& window : _WindowStack)
    if (Live(window)) window->Destroy();
  _WindowStack.clear();
  for (engine::Ref<GuiPopUpBase>& popup : _PopUpStack)
    if (Live(popup)) popup->Destroy();
  _PopUpStack.clear();
}

// The lambdas capture a bare `this`. GuiPort checks gui.owner before running them, so the owner
// must name this object or a call could reach a dead manager.
void GuiManager::BindPort() {
  GuiPort::Gui& gui = GuiPort::Of(runtime()).gui;
  gui.owner = engine::ObjectRef(&Owner());
  gui.openWindow = [this](const std::string& header, bool addToHistory) { OpenWindow(header, addToHistory); };
  gui.openPopup = [this](const std::string& header) { OpenPopUp(header); };
  gui.showMessage = [this](const std::string& name, const std::string& text, float seconds) {
    ShowMessage(name, text, seconds, true);
  };
  gui.showLoadingScreen = [this] { ShowLoadingScreen(true); };
  gui.hideLoadingScreen = [this] { ShowLoadingScreen(false); };
  gui.switchToMainMenu = [this] { ChangeState(GUISTATES::MAINMENU); };
  gui.showTextMessage = [this](const std::string& name, const std::string& text, float seconds,
                               bool autoHide) {
    return engine::ObjectRef(ShowMessage(name, text, seconds, autoHide));
  };
  // The cast gives null for an empty reference or another type, and HideMessage ignores null.
  gui.hideMessage = [this](const engine::ObjectRef& message) {
    HideMessage(dynamic_cast<GuiMessageBase*>(message.Get()));
  };
  gui.showRoomLoadingScreen = [this] { ShowRoomLoadingScreen(); };
}

// --- templates -------------------------------------------------------------------------

template <class T>
void GuiManager::BuildPrototypesOf(const std::vector<std::string>& addresses,
                                   std::vector<engine::Ref<T>>& into) {
  into.clear();
  for (const std::string& address : addresses) {
    engine::SceneObject* built = runtime().Content().Instantiate(address, _templateHolder.Get());
    T* root = built ? built->GetComponent<T>() : nullptr;
    // A failed address is logged and skipped, so indexes in `into` need not match `addresses`:
    // with three addresses and the second broken, the third lands at index 1.
    if (!root) {
      Debug::LogError(runtime(), built ? "GUI template '" + address + "' has no root behaviour of its kind"
                                       : "GUI template '" + address +
                                             "' could not be built: " + runtime().Content().LastError());
      if (built) runtime().Destroy(built);
      continue;
    }
    // Instances are built from this address, not cloned from the prototype, so the root has to
    // carry it.
    root->_templateAddress = address;
    into.emplace_back(root);
  }
}

void GuiManager::BuildPrototypes() {
  // The holder stays inactive, so the templates built under it never wake, show or take
  // pointers: they only answer which header each address carries.
  engine::SceneObject* holder = runtime().CreateObject("GuiTemplates", &Owner());
  holder->SetActive(false);
  _templateHolder = holder;
  BuildPrototypesOf(WindowTemplates, _windowPrototypes);
  BuildPrototypesOf(PopupTemplates, _popupPrototypes);
  BuildPrototypesOf(MessageTemplates, _messagePrototypes);
}

GuiWindowBase* GuiManager::getWindowByHeader(const std::string& name) const {
  return FindByHeader(_windowPrototypes, name);
}
GuiPopUpBase* GuiManager::getPopupByName(const std::string& name) const {
  return FindByHeader(_popupPrototypes, name);
}
GuiMessageBase* GuiManager::getMessageByName(const std::string& name) const {
  return FindByHeader(_messagePrototypes, name);
}

// Logs a failed build and returns null, which callers must expect.
engine::SceneObject* GuiManager::CreateCopy(const std::string& address, engine::Canvas* under) {
  engine::SceneObject* parent = under ? &under->Owner() : nullptr;
  engine::SceneObject* copy = runtime().Content().Instantiate(address, parent);
  if (!copy)
    Debug::LogError(runtime(),
                    "GUI screen '" + address + "' could not be built: " + runtime().Content().LastError());
  return copy;
}

engine::Canvas* GuiManager::enumToCanvas(Canvases canvas) const {
  switch (canvas) {
    case Canvases::MENU:
      return MenuCanvas.Get();
    case Canvases::UPDATING:
      return MenuOverlayCanvas.Get();
    case Canvases::WINDOW:
      return WindowCanvas.Get();
    case Canvases::POPUP:
      return PopUpCanvas.Get();
    case Canvases::HUD_UPDATING:
      return HUDOverlayCanvas.Get();
    case Canvases::HUD_CONTROLS:
      return HUDControlsCanvas.Get();
    case Canvases::ALWAYS_ON_TOP:
      return AlwaysOnTopCanvas.Get();
  }
  return WindowCanvas.Get();
}

// --- state -----------------------------------------------------------------------------

void GuiManager::ChangeState(GUISTATES nState) {
  GuiState = nState;
  // Each state other than GAME counts as menu. The window, popup and always-on-top canvases are
  // not touched by the switch.
  const bool game = nState == GUISTATES::GAME;
  for (engine::Canvas* canvas : {HUDControlsCanvas.Get(), HUDOverlayCanvas.Get()})
    if (canvas) canvas->SetEnabled(game);
  for (engine::Canvas* canvas : {MenuCanvas.Get(), MenuOverlayCanvas.Get()})
    if (canvas) canvas->SetEnabled(!game);
  if (!game)
    if (MainMenuView* menu = FindView<MainMenuView>()) menu->Refresh();
}

void GuiManager::RequestPause(bool pause) const {
  if (PlayerController* player = PlayerController::Instance(runtime())) player->CmdPause(pause);
}

// --- windows ---------------------------------------------------------------------------

void GuiManager::OpenWindow(const std::string& windowName, bool addToHistory) {
  // A live instance goes before the template, so a window hidden earlier is shown again instead of
  // copied. The loop has no early exit, so the last match in the stack wins.
  GuiWindowBase* window = nullptr;
  for (const engine::Ref<GuiWindowBase>& listed : _WindowStack)
    if (Live(listed) && listed->myHeader == windowName) window = listed.Get();
  if (!window) window = getWindowByHeader(windowName);
  if (window) OpenWindow(window, addToHistory);
}

void GuiManager::OpenWindow(GuiWindowBase* windowToCreate, bool addToHistory) {
  if (!windowToCreate) return;
  engine::Canvas* canvas = enumToCanvas(windowToCreate->TargetCanvas);
  // Tells a template from an instance: templates are never put in the stack, so they get -1 and
  // are copied further down.
  const int index = LastIndexOf(_WindowStack, windowToCreate);
  if (index >= 0 && Live(_WindowStack[index])) {
    GuiWindowBase* instance = _WindowStack[index].Get();
    // A window already showing stops here, so neither the pause request nor the history entry is
    // repeated. With allowMultiple the steps run again on the same instance; no second copy is
    // made.
    if (instance->Owner().ActiveSelf() && !instance->allowMultiple) return;
    if (canvas && instance->Owner().Parent() != &canvas->Owner())
      instance->Owner().SetParent(&canvas->Owner(), false);
    WithCanvasOff(canvas, [&] { instance->Owner().SetActive(true); });
    if (instance->CausesPause) RequestPause(true);
    if (addToHistory) _WindowHistory.emplace_back(windowToCreate);
    return;
  }
  GuiWindowBase* created = nullptr;
  WithCanvasOff(canvas, [&] {
    engine::SceneObject* copy = CreateCopy(windowToCreate->TemplateAddress(), canvas);
    created = copy ? copy->GetComponent<GuiWindowBase>() : nullptr;
  });
  if (!created) return;
  created->_templateAddress = windowToCreate->TemplateAddress();
  _WindowStack.emplace_back(created);
  if (created->CausesPause) RequestPause(true);
  if (addToHistory) _WindowHistory.emplace_back(created);
}

// Hides one window, drops a history entry for it and returns to the one before. Null means the
// newest history entry. With history [A, B], closing B leaves [A] and calls OpenWindow on A, which
// shows it again if it was hidden.
void GuiManager::CloseWindow(GuiWindowBase* windowToClose) {
  GuiWindowBase* closing = windowToClose;
  if (!closing) {
    if (_WindowHistory.empty()) return;
    closing = _WindowHistory.back().Get();
    // If that window is already gone there is nothing to hide, but the history clean-up below
    // still runs.
    if (Live(_WindowHistory.back())) {
      if (closing->CausesPause) RequestPause(false);
      WithCanvasOff(enumToCanvas(closing->TargetCanvas), [&] { closing->Owner().SetActive(false); });
    }
  } else if (const int index = LastIndexOf(_WindowStack, closing); index >= 0) {
    GuiWindowBase* instance = _WindowStack[index].Get();
    if (instance) {
      if (instance->CausesPause) RequestPause(false);
      WithCanvasOff(enumToCanvas(instance->TargetCanvas), [&] { instance->Owner().SetActive(false); });
    }
  } else {
    Debug::Log(runtime(), "COULDN'T FIND WINDOW");
  }
  auto first = std::find_if(_WindowHistory.begin(), _WindowHistory.end(),
                            [&](const engine::Ref<GuiWindowBase>& entry) { return entry.Get() == closing; });
  if (first != _WindowHistory.end()) {
    _WindowHistory.erase(first);
    _WindowHistory.shrink_to_fit();
  }
  // Passes false because this window already sits at the back of the history; true could list it
  // twice.
  if (!_WindowHistory.empty()) OpenWindow(_WindowHistory.back().Get(), false);
}

void GuiManager::CloseWindowByHeader(const std::string& header) {
  // With an empty header or an empty stack, the newest history entry is closed instead. A header
  // that no live window carries closes nothing.
  if (header.empty() || _WindowStack.empty()) return CloseWindow(nullptr);
  for (const engine::Ref<GuiWindowBase>& window : _WindowStack)
    if (Live(window) && window->myHeader == header) return CloseWindow(window.Get());
}

void GuiManager::BackButtonPressed() {
  // The opened window enters the history, so the next press closes it: [] becomes [PauseMenu],
  // then [] again.
  if (_WindowHistory.empty()) return OpenWindow(std::string("PauseMenu"), true);
  CloseWindow(_WindowHistory.back().Get());
}

}  // namespace tamo::UGUI
