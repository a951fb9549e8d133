/*
 * Passes requests from game code to the interface parts that are present, so callers need no link
 * to the managers behind them. The GUI, HUD and camera parts have separate owners, so one can be
 * gone while the others still work. A call whose owner is dead or whose function is empty is
 * dropped, except the room loading screen, which then runs headless.
 */
#include "game/gui/GuiPort.h"

#include "engine/core/Runtime.h"
#include "game/gui/RoomUITransition.h"

namespace tamo {
namespace {

// A call through a part of the port: only while its owner lives and the call is filled.
template <class F, class... Args>
void Through(const engine::ObjectRef& owner, const F& call, Args&&... args) {
  // A function can stay filled after its owner dies and may hold a bare pointer to it, so both
  // tests are needed.
  if (owner.IsAlive() && call) call(std::forward<Args>(args)...);
}

}  // namespace

GuiPort& GuiPort::Of(engine::Runtime& runtime) { return runtime.GetServices().Get<GuiPort>(); }

void GuiPort::OpenWindow(const std::string& header, bool addToHistory) const {
  Through(gui.owner, gui.openWindow, header, addToHistory);
}
void GuiPort::OpenPopup(const std::string& header) const { Through(gui.owner, gui.openPopup, header); }
void GuiPort::ShowMessage(const std::string& templateName, const std::string& text, float seconds) const {
  Through(gui.owner, gui.showMessage, templateName, text, seconds);
}
void GuiPort::ShowLoadingScreen() const { Through(gui.owner, gui.showLoadingScreen); }
void GuiPort::HideLoadingScreen() const { Through(gui.owner, gui.hideLoadingScreen); }
void GuiPort::SwitchToMainMenu() const { Through(gui.owner, gui.switchToMainMenu); }
engine::ObjectRef GuiPort::ShowTextMessage(const std::string& templateName, const std::string& text,
                                           float seconds, bool autoHide) const {
  // Repeats the checks of Through, which cannot hand back a result. Without a GUI the caller gets
  // an empty reference.
  if (!gui.owner.IsAlive() || !gui.showTextMessage) return {};
  return gui.showTextMessage(templateName, text, seconds, autoHide);
}
void GuiPort::HideMessage(const engine::ObjectRef& message) const {
  Through(gui.owner, gui.hideMessage, message);
}
void GuiPort::ShowRoomLoadingScreen(engine::Runtime& runtime) const {
  if (gui.owner.IsAlive() && gui.showRoomLoadingScreen) return gui.showRoomLoadingScreen();
  RoomUITransition::CreateHeadless(runtime);
}

void GuiPort::HPChanged(float maxHp, float health) const { Through(hud.owner, hud.hpChanged, maxHp, health); }
void GuiPort::UpdateXP(float prev, float cur, float next, int curlvl) const {
  Through(hud.owner, hud.updateXp, prev, cur, next, curlvl);
}
void GuiPort::SetMaxLevel() const { Through(hud.owner, hud.setMaxLevel); }
void GuiPort::ShowKills(int kills) const { Through(hud.owner, hud.showKills, kills); }
void GuiPort::HideHudContent() const { Through(hud.owner, hud.hideContent); }
void GuiPort::ShowHudContent() const { Through(hud.owner, hud.showContent); }
void GuiPort::SetAddressLabel(const std::string& text) const {
  Through(hud.owner, hud.setAddressLabel, text);
}

void GuiPort::ShowGoToNextScreen(bool show) const { Through(hud.owner, hud.showGoToNextScreen, show); }

// The target is forwarded as a reference, so the camera part receives the caller's own Transform,
// not a copy.
void GuiPort::CameraFollow(engine::Transform& target) const { Through(camera.owner, camera.follow, target); }

void GuiPort::CameraShake(float duration, float amount) const {
  Through(camera.owner, camera.shake, duration, amount);
}

}  // namespace tamo
