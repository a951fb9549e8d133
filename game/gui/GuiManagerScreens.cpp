// The GUI manager's popups, messages, loading and consent screens and the analytics
// hand-over.
#include <algorithm>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneObject.h"
#include "game/analytics/AnalyticsGate.h"
#include "game/core/Debug.h"
#include "game/core/LoadingScreen.h"
#include "game/gui/GuiManager.h"
#include "game/gui/RoomUITransition.h"
#include "game/settings/PreferencesKeys.h"
#include "game/settings/ProfileManager.h"
#include "game/settings/SettingsManager.h"

namespace tamo::UGUI {
namespace {

template <class T>
bool Live(const engine::Ref<T>& ref) {
  T* at = ref.Get();
  return at && !at->IsDestroying();
}

}  // namespace

// --- popups ----------------------------------------------------------------------------

void GuiManager::OpenPopUp(const std::string& popupName) {
  // A popup hidden earlier is still listed and is preferred to its template, so no second copy is
  // made. An empty name matches nothing.
  GuiPopUpBase* popup = nullptr;
  for (const engine::Ref<GuiPopUpBase>& listed : _PopUpStack)
    if (Live(listed) && !popupName.empty() && listed->myHeader == popupName) popup = listed.Get();
  if (!popup) popup = getPopupByName(popupName);
  if (popup) OpenPopUp(popup);
}

void GuiManager::OpenPopUp(GuiPopUpBase* popupToCreate) {
  if (!popupToCreate) return;
  engine::Canvas* canvas = enumToCanvas(popupToCreate->TargetCanvas);
  // Stays -1 for a template, which is never listed; a new copy is then built and listed. A listed
  // popup is shown again further down.
  int index = -1;
  for (int i = static_cast<int>(_PopUpStack.size()) - 1; i >= 0 && index < 0; --i)
    if (_PopUpStack[i].Get() == popupToCreate) index = i;
  if (index < 0) {
    engine::SceneObject* copy = CreateCopy(popupToCreate->TemplateAddress(), canvas);
    GuiPopUpBase* created = copy ? copy->GetComponent<GuiPopUpBase>() : nullptr;
    if (!created) return;
    created->_templateAddress = popupToCreate->TemplateAddress();
    _PopUpStack.emplace_back(created);
    return;
  }
  GuiPopUpBase* instance = _PopUpStack[index].Get();
  if (!instance || instance->IsDestroying()) return;
  if (instance->CausesPause) RequestPause(true);
  if (canvas && instance->Owner().Parent() != &canvas->Owner())
    instance->Owner().SetParent(&canvas->Owner(), false);
  instance->Owner().SetActive(true);
}

void GuiManager::ClosePopUp(GuiPopUpBase* popupToClose) {
  if (!popupToClose) return;
  if (popupToClose->CausesPause) RequestPause(false);
  // The popup is only switched off. Its entry stays in the stack, which lets OpenPopUp find and
  // reuse it.
  for (int i = static_cast<int>(_PopUpStack.size()) - 1; i >= 0; --i)
    if (_PopUpStack[i].Get() == popupToClose) return popupToClose->Owner().SetActive(false);
}

void GuiManager::ClosePopUp(bool /*value*/) {
  if (_PopUpStack.empty()) return;
  // The flag plays no part: the last entry, the popup created most recently, is closed. Showing an
  // older popup again does not move its entry.
  GuiPopUpBase* last = _PopUpStack.back().Get();
  if (!last) return;
  engine::Canvas* canvas = enumToCanvas(last->TargetCanvas);
  if (canvas) canvas->SetEnabled(false);
  ClosePopUp(last);
  if (canvas) canvas->SetEnabled(true);
}

// --- messages --------------------------------------------------------------------------

GuiMessageBase* GuiManager::ShowMessage(const std::string& messageName, bool instant, bool autoHide) {
  // Each call builds a new copy, so the same message can be up several times. With `instant` false
  // the copy is not yet in _MessageStack and has no hide routine; the caller must pass it to the
  // pointer overload for both.
  GuiMessageBase* source = getMessageByName(messageName);
  if (!source) return nullptr;
  engine::SceneObject* copy = CreateCopy(source->TemplateAddress(), AlwaysOnTopCanvas.Get());
  GuiMessageBase* message = copy ? copy->GetComponent<GuiMessageBase>() : nullptr;
  if (!message) return nullptr;
  message->_templateAddress = source->TemplateAddress();
  if (instant) ShowMessage(message, autoHide);
  return message;
}

void GuiManager::ShowMessage(GuiMessageBase* gmb, bool autoHide) {
  if (!gmb) return;
  _MessageStack.emplace_back(gmb);
  // Bound to the manager: the routine works on its message list.
  if (autoHide)
    runtime().StartRoutine(showMessageOnScreenCor(engine::Ref<GuiMessageBase>(gmb)), engine::Segment::Update,
                           this);
}

GuiMessageBase* GuiManager::ShowMessage(const std::string& header, const std::string& message, float duration,
                                        bool autoHide) {
  // Asks with `instant` false so that the text and duration are set before the message is listed
  // and its hide routine starts.
  GuiMessageBase* shown = ShowMessage(header, false, autoHide);
  if (!shown) return nullptr;
  shown->SetContent(message);
  shown->SetDuration(duration);
  ShowMessage(shown, autoHide);
  return shown;
}

void GuiManager::HideMessage(GuiMessageBase* gmb) {
  if (!gmb || gmb->IsDestroying()) return;
  // The message does not go at once: the routine waits its Duration, counted from this call. It is
  // bound to the message's object, not to the manager.
  runtime().StartRoutine(showMessageOnScreenCor(engine::Ref<GuiMessageBase>(gmb)), engine::Segment::Update,
                         &gmb->Owner());
}

// Takes the Ref by value, because the routine outlives the call that made it and the message may
// be destroyed between frames. Duration() is read again each round: with a duration of 5 and
// frames of 2 seconds, elapsed runs 2, 4, 6 and the wait ends after three frames.
engine::Routine GuiManager::showMessageOnScreenCor(engine::Ref<GuiMessageBase> gmb) {
  float elapsed = 0;
  while (Live(gmb) && elapsed < gmb->Duration()) {
    elapsed += runtime().Clock().DeltaTime();
    co_await engine::NextFrame();
  }
  // Another hide routine may have removed the message during the wait.
  if (!Live(gmb)) co_return;
  GuiMessageBase* message = gmb.Get();
  message->Owner().SetActive(false);
  // Taken off the list before the destruction, so MessageStack() does not offer a message on its
  // way out.
  std::erase_if(_MessageStack,
                [&](const engine::Ref<GuiMessageBase>& entry) { return entry.Get() == message; });
  _MessageStack.shrink_to_fit();
  runtime().Destroy(&message->Owner());
  co_await engine::NextFrame();
}

// --- loading and consent screens -------------------------------------------------------

void GuiManager::ShowLoadingScreen(bool show) {
  LoadingScreen* shown = LoadingScreen::instance(runtime());
  if (!show) {
    if (shown) shown->Close();
    return;
  }
  if (!shown) CreateCopy(loadingScreen, AlwaysOnTopCanvas.Get());
  // Looked up again because the copy made above may have become the instance. If there is still
  // none, nothing is shown.
  if (LoadingScreen* single = LoadingScreen::instance(runtime())) single->Owner().SetActive(true);
}

void GuiManager::ShowRoomLoadingScreen() {
  // Without its screen the device would never report ready for the next room, so a
  // missing template falls back to the screen's steps without the pictures.
  engine::SceneObject* screen = CreateCopy(roomLoadingScreen, AlwaysOnTopCanvas.Get());
  if (!screen || !screen->GetComponent<RoomUITransition>()) {
    // Without that component the object would stay on the top canvas with nothing to run the
    // transition.
    if (screen) runtime().Destroy(screen);
    RoomUITransition::CreateHeadless(runtime());
  }
}

void GuiManager::ConsentCheck() {
  const engine::PreferencesStore& prefs = runtime().Prefs();
  const std::string seen{PreferencesKeys::GDPRSeen.name};
  const std::string allow{PreferencesKeys::AllowAnalytics.name};
  // Only a stored "False" counts as declined; a missing key does not. With seen "True" and no
  // answer stored, start-up goes on to the loading screen, while seen "True" with "False" stored
  // brings the consent screen up again.
  const bool declined = prefs.HasKey(allow) && prefs.GetString(allow) == "False";
  if (!prefs.HasKey(seen) || prefs.GetString(seen) != "True" || declined) {
    CreateCopy(GDPRTemplate, AlwaysOnTopCanvas.Get());
    return;
  }
  ShowLoadingScreen(true);
  runtime().StartRoutine(InitAnalyticsLater(), engine::Segment::Update, this);
}

engine::Routine GuiManager::InitAnalyticsLater() {
  co_await engine::Seconds(InitAnalyticsDelay);
  InitAnalytics();
}

void GuiManager::InitAnalytics() {
  const std::string supportId = ProfileManager::SupportId(runtime());
  SettingsManager* settings = SettingsManager::Instance(runtime());
  // ConsentCheck lets a missing answer through, so the setting decides here. Without settings
  // nothing is handed over.
  if (!settings || !settings->AllowAnalytics) return;
  Analytics::SetUserId(supportId);
  Analytics::SetIdleTimeout(AnalyticsIdleTimeout);
}

}  // namespace tamo::UGUI
