/*
 * Turns calls from game code and changes in match state into what the on-screen HUD shows. Start
 * claims the device's single HUD slot, then fills two tables of callbacks, the GuiPort's hud part
 * and the enemies' bars, so callers need not know this class. Control also comes in through the
 * "MatchStart" event and through Update, which watches the replicated room index. The marker and
 * the swarm counter are tied together in ShowGoToNextScreen: outside the start room, showing one
 * hides the other.
 */
#include "game/gui/hud/HUDManager.h"

#include <algorithm>

#include "engine/core/DeviceInstance.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/GameEvent.h"
#include "game/enemies/EnemyVisuals.h"
#include "game/gui/GuiPort.h"
#include "game/gui/hud/HPBar.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"

namespace tamo::UGUI {

namespace {
constexpr std::string_view MatchStartEvent = "MatchStart";
}  // namespace

// A HUD that is already being destroyed counts as none, so a replacement can claim the slot in its
// own Start without waiting for the old one to go.
HUDManager* HUDManager::Instance(engine::Runtime& runtime) {
  HUDManager* hud = engine::DeviceInstance<HUDManager>::Get(runtime);
  return hud && !hud->IsDestroying() ? hud : nullptr;
}

void HUDManager::OnEnable() {
  GameEvent::RegisterToEvent(runtime(), MatchStartEvent, EventCallback(this, &HUDManager::OnMatchStart));
}

// The callback is rebuilt here from the same object and method that OnEnable registered, so the
// two calls have to change together.
void HUDManager::OnDisable() {
  GameEvent::UnRegisterEvent(runtime(), MatchStartEvent, EventCallback(this, &HUDManager::OnMatchStart));
}

void HUDManager::Start() {
  engine::Runtime& rt = runtime();
  // The second HUD leaves before BindPorts, so the callbacks keep pointing at the first one.
  if (HUDManager* other = Instance(rt); other && other != this) {
    rt.Destroy(this);
    return;
  }
  engine::DeviceInstance<HUDManager>::Set(rt, this);
  BindPorts();
  ShowGoToNextScreen(false);
  // This has to come after the marker call, which turns the counter on when the room is not the
  // start room. In this order the counter begins hidden and waits for the match to start.
  ShowSwarm(false);
}

void HUDManager::OnDestroy() { engine::DeviceInstance<HUDManager>::Clear(runtime(), this); }

void HUDManager::BindPorts() {
  GuiPort::Hud& hud = GuiPort::Of(runtime()).hud;
  // The lambdas below capture a plain this, which keeps nothing alive; owner records the object
  // they depend on.
  hud.owner = engine::ObjectRef(&Owner());
  hud.hpChanged = [this](float maxHp, float health) { HPChanged(maxHp, health); };
  hud.updateXp = [this](float prev, float cur, float next, int level) { UpdateXP(prev, cur, next, level); };
  hud.setMaxLevel = [this] { SetMaxLevel(); };
  hud.showKills = [this](int kills) { KillCountChanged(kills); };
  hud.hideContent = [this] { HideContent(); };
  hud.showContent = [this] { ShowContent(); };
  hud.setAddressLabel = [this](const std::string& text) { SetAddress(text); };
  hud.showGoToNextScreen = [this](bool show) { ShowGoToNextScreen(show); };

  // An enemy's bar object carries its HPBar (or has it among its children).
  EnemyVisuals::Bars& bars = EnemyVisuals::Of(runtime()).bars;
  bars.owner = engine::ObjectRef(&Owner());
  // Both bar callbacks capture nothing and look the view up from the bar they are given, so one
  // pair serves every enemy. A bar object without a view is skipped.
  bars.setUp = [](engine::SceneObject& bar, engine::Color foreground, engine::Color background, bool showText,
                  const std::string& text) {
    UGUI::HPBar* view = bar.GetComponentInChildren<UGUI::HPBar>(true);
    if (!view) return;
    view->ForegroundColor = foreground;
    view->BackgroundColor = background;
    view->ShowText = showText;
    // ApplyLook works from the fields as they stand, so it has to follow the three assignments.
    view->ApplyLook();
    if (engine::Text* label = view->HPText.Get()) label->text = text;
  };
  bars.updateVisuals = [](engine::SceneObject& bar, float current, float max) {
    if (UGUI::HPBar* view = bar.GetComponentInChildren<UGUI::HPBar>(true)) view->UpdateVisuals(current, max);
  };
}

// Room index 1 is the start room. Without a room manager the answer is false, so callers then
// treat the room as a fighting room.
bool HUDManager::InStartRoom() const {
  const RoomManager* rooms = RoomManager::Instance(runtime());
  return rooms && rooms->currentRoomIndex.Get() == 1;
}

void HUDManager::ShowSwarm(bool show) {
  if (engine::SceneObject* container = swarmIndicatorContainer.Get()) container->SetActive(show);
}

void HUDManager::OnMatchStart() {
  // The server's room start has hidden the marker just before; a client's HUD does it here.
  ShowGoToNextScreen(false);
  // The call above skips the counter when there is no marker or no match, so the counter is set
  // again here on its own.
  if (InStartRoom()) {
    ShowSwarm(false);
  } else {
    ShowSwarm(true);
  }
}

void HUDManager::Update() {
  engine::Runtime& rt = runtime();
  const RoomManager* rooms = RoomManager::Instance(rt);
  const MatchManager* match = MatchManager::Instance(rt);
  if (!rooms || !match) {
    // Forgetting the index makes the next room seen a first look rather than a move.
    _seenRoomIndex = -1;
    return;
  }
  const int index = rooms->currentRoomIndex.Get();
  // Going from 2 to 3 counts as moving on; going from -1 to 1 does not, so a client that has just
  // joined shows no marker.
  const bool movedOn = _seenRoomIndex >= 0 && index != _seenRoomIndex;
  _seenRoomIndex = index;
  if (movedOn && !match->IsServer() && match->matchResult.Get() == MatchManager::MatchResult::ROOMVICTORY)
    ShowGoToNextScreen(true);
}

void HUDManager::KillCountChanged(int newCount) {
  if (engine::Text* text = killCountTxt.Get()) text->text = "Kills: " + std::to_string(newCount) + "/100";
}

void HUDManager::UpdateXP(float prevXp, float curXp, float reqXp, int curLevel) {
  if (engine::Slider* bar = XPBar.Get()) {
    // The bar spans only the current level: with 100 before, 250 required and 175 now, it stands
    // half full. The limits go in first, so the value is set against the new range.
    bar->minValue = prevXp;
    bar->maxValue = reqXp;
    bar->SetValue(curXp);
  }
  // Levels count from 0 in the game and from 1 on the screen, so level 0 reads "LEVEL: 1".
  if (engine::Text* text = levelTxt.Get()) text->text = "LEVEL: " + std::to_string(curLevel + 1);
}

void HUDManager::SetMaxLevel() {
  if (engine::Slider* bar = XPBar.Get()) {
    // A range of 0 to 1 with the value at 1 fills the bar whatever limits the last level left
    // behind.
    bar->minValue = 0;
    bar->maxValue = 1;
    bar->SetValue(1);
  }
  if (engine::Text* text = levelTxt.Get()) text->text = "LEVEL: MAX";
}

// Health 25 of 100 fills a quarter, 120 of 100 stops at full, and a negative health is held at
// empty.
void HUDManager::HPChanged(float maxHp, float health) {
  engine::Image* bar = HPBar.Get();
  if (!bar) return;
  // No maximum shows an empty bar (a ratio of nothing is no number).
  const float fill = maxHp < health ? 1.f : maxHp > 0 ? std::max(0.f, health / maxHp) : 0.f;
  bar->SetFillAmount(fill);
}

void HUDManager::HideContent() {
  for (const engine::Ref<engine::SceneObject>& object : ObjectsToShowOrHide)
    if (engine::SceneObject* live = object.Get()) live->SetActive(false);
}

void HUDManager::ShowContent() {
  for (const engine::Ref<engine::SceneObject>& object : ObjectsToShowOrHide)
    if (engine::SceneObject* live = object.Get()) live->SetActive(true);
}

void HUDManager::ShowGoToNextScreen(bool show) {
  engine::Image* marker = GoToNextScene.Get();
  // The marker and the counter change as a pair, so if either reference or the match is absent,
  // neither is touched.
  if (!MatchManager::Instance(runtime()) || !marker || !swarmIndicatorContainer) return;
  marker->Owner().SetActive(show);
  // In the start room the counter is left exactly as it was.
  if (!InStartRoom()) ShowSwarm(!show);
}

void HUDManager::SetAddress(const std::string& text) {
  if (engine::Text* label = ipText.Get()) {
    label->richText = false;
    label->text = text;
  }
}

}  // namespace tamo::UGUI
