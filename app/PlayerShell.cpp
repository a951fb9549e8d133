#include "app/PlayerShell.h"

#include <fmt/format.h>

#include <iostream>

#include "app/GameDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRaycast.h"
#include "engine/ui/UiSystem.h"
#include "game/core/LoadingScreen.h"
#include "game/gui/GDPRScreen.h"
#include "game/gui/GuiManager.h"
#include "game/gui/UiClickable.h"
#include "game/gui/UiInputManager.h"
#include "game/match/MatchManager.h"
#include "game/match/TamoNetworkManager.h"
#include "game/player/CameraLens.h"
#include "game/player/PlayerController.h"
#include "game/player/SkillManager.h"

namespace tamo::app {

namespace {

constexpr const char* GuiTemplate = "ui/GuiManager";
constexpr const char* CameraRigTemplate = "templates/CameraRig";
constexpr const char* StickTemplate = "templates/TouchStick";
constexpr const char* MenuSoundsTemplate = "audio/templates/MenuSounds";
constexpr const char* GameSoundsTemplate = "audio/templates/GameSounds";
constexpr const char* MusicTemplate = "audio/templates/MusicPlayer";
constexpr const char* MainMenu = "MainMenu";
constexpr const char* PauseMenu = "PauseMenu";
constexpr const char* SkillWindow = "SkillSelectionWindow";
constexpr const char* RevivePopup = "RevivePopup";
constexpr const char* MessageTemplate = "basicmessage";
constexpr float MessageSeconds = 5;
// The confirm key presses as this pointer, apart from the mouse (-1) and the fingers.
constexpr int ConfirmPointer = 99;

bool IsWithin(const engine::SceneObject& object, const engine::SceneObject& ancestor) {
  for (const engine::SceneObject* at = &object; at; at = at->Parent())
    if (at == &ancestor) return true;
  return false;
}

}  // namespace

engine::SceneObject* PlayerShell::Place(const std::string& address) {
  engine::Runtime& runtime = _device.runtime();
  engine::SceneObject* placed = runtime.Content().Instantiate(address);
  if (!placed) {
    std::cerr << "tamo: " << address << " could not be built: " << runtime.Content().LastError() << "\n";
    return nullptr;
  }
  runtime.DontDestroyOnLoad(placed);
  return placed;
}

void PlayerShell::Build() {
  engine::Runtime& runtime = _device.runtime();
  engine::Runtime::Scope scope(runtime);
  Place(GuiTemplate);
  if (engine::SceneObject* rig = Place(CameraRigTemplate)) {
    // The device hears from where it looks.
    CameraLens* lens = rig->GetComponentInChildren<CameraLens>(true);
    engine::SceneObject& ears = lens ? lens->Owner() : *rig;
    if (!ears.GetComponent<engine::AudioListener>()) ears.AddComponent<engine::AudioListener>();
  }
  Place(MusicTemplate);
  Place(MenuSoundsTemplate);
  if (!Place(StickTemplate)) std::cerr << "tamo: without the touch stick the player cannot steer\n";
}

void PlayerShell::AfterStep() {
  engine::Runtime::Scope scope(_device.runtime());
  FollowSounds();
  UGUI::GuiManager* gui = UGUI::GuiManager::Instance(_device.runtime());
  if (!gui || !gui->IsReady()) return;
  if (_device.options().bot) CloseWhatTheBotAnswered(*gui);
  if (!_device.options().menu) {
    // A role of the command line goes straight into the match: the game's look from the start.
    if (!_gameLook) gui->ChangeState(UGUI::GUISTATES::GAME);
    _gameLook = true;
    return;
  }
  if (!_menuShown && !UGUI::GDPRScreen::Instance(_device.runtime())) ShowMenu(*gui);
  if (!_menuShown) return;
  CatchFailedStart(*gui);
  // The start scene is the menu: nothing loads before it can be used. The screen put up at
  // start (when the consent was given before) only closes by itself after a scene of
  // another name, and it comes up a frame after it is asked for.
  if (gui->GuiState == UGUI::GUISTATES::MAINMENU && _device.Role() == NetRole::None &&
      LoadingScreen::instance(_device.runtime()))
    gui->ShowLoadingScreen(false);
}

void PlayerShell::ShowMenu(UGUI::GuiManager& gui) {
  _menuShown = true;
  gui.ChangeState(UGUI::GUISTATES::MAINMENU);
  gui.OpenWindow(std::string(MainMenu), false);  // the menu hands the typed address to Join
}

void PlayerShell::FollowSounds() {
  // The newest controller wins: game sounds replace the menu's in a match, and back.
  const bool inMatch = MatchManager::Instance(_device.runtime()) != nullptr;
  if (inMatch == _inMatch) return;
  _inMatch = inMatch;
  Place(inMatch ? GameSoundsTemplate : MenuSoundsTemplate);
}

void PlayerShell::CatchFailedStart(UGUI::GuiManager& gui) {
  TamoNetworkManager* manager = _device.Manager();
  if (gui.GuiState != UGUI::GUISTATES::GAME || _device.Role() != NetRole::None ||
      (manager && manager->isNetworkActive()))
    return;
  // The commands switch to the game's look whether or not the manager started.
  gui.ChangeState(UGUI::GUISTATES::MAINMENU);
  UGUI::UiInputManager* input = UGUI::UiInputManager::Instance(_device.runtime());
  const bool joining = input && input->LastParameters().callerName == "Join";
  std::string text = !manager  ? std::string("There is no network here.")
                     : joining ? fmt::format("Could not join {}.", manager->networkAddress)
                               : fmt::format("Could not host a match on port {}.", manager->port);
  std::cerr << "tamo: " << text << "\n";
  gui.ShowMessage(MessageTemplate, text, MessageSeconds, true);
}

void PlayerShell::CloseWhatTheBotAnswered(UGUI::GuiManager& gui) {
  engine::Runtime& runtime = _device.runtime();
  SkillManager* skills = SkillManager::Instance(runtime);
  if (!skills || skills->OfferedSkills.empty())
    for (const auto& window : gui.WindowStack())
      if (window && window->myHeader == SkillWindow && window->Owner().ActiveSelf())
        return gui.CloseWindowByHeader(SkillWindow);
  PlayerController* player = PlayerController::Instance(runtime);
  if (!player || player->isDead()) return;
  for (const auto& popup : gui.PopUpStack())
    if (popup && popup->myHeader == RevivePopup && !popup->IsDestroying()) return gui.ClosePopUp(popup.Get());
}

void PlayerShell::Back() {
  // The consent screen waits for its answer: a window opened under it would show after.
  if (UGUI::GDPRScreen::Instance(_device.runtime())) return;
  if (UGUI::UiInputManager* input = UGUI::UiInputManager::Instance(_device.runtime())) input->PressCancel();
}

void PlayerShell::Pause() {
  UGUI::GuiManager* gui = UGUI::GuiManager::Instance(_device.runtime());
  if (!gui || gui->GuiState != UGUI::GUISTATES::GAME) return;
  const auto& history = gui->WindowHistory();
  if (!history.empty() && history.back() && history.back()->myHeader == PauseMenu) return Back();
  engine::Runtime::Scope scope(_device.runtime());
  gui->OpenWindow(std::string(PauseMenu), true);
}

void PlayerShell::Confirm() {
  engine::Runtime& runtime = _device.runtime();
  // The first control in drawing order that a pointer at its middle reaches: the first
  // button of the window on top.
  for (const engine::DrawItem& item : engine::CollectDrawOrder(runtime)) {
    engine::SceneObject& object = item.graphic->Owner();
    if (!object.GetComponent<UGUI::UiClickable>() || !object.ActiveInHierarchy()) continue;
    const auto* rect = object.GetComponent<engine::RectTransform>();
    if (!rect) continue;
    const engine::Vector2 centre = rect->ScreenRect().Center();
    const std::vector<engine::DrawItem> hits = engine::RaycastAll(runtime, centre);
    if (hits.empty() || !IsWithin(hits.front().graphic->Owner(), object)) continue;
    engine::UiSystem& ui = engine::Ui(runtime);
    ui.PointerDown(ConfirmPointer, centre);
    ui.PointerUp(ConfirmPointer, centre);
    return;
  }
}

}  // namespace tamo::app
