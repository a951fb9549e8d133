/*
 * Counts how often a panel is enabled, puts it on the UI layer, and sends Close through the
 * manager, which handles pause and window history; without a live manager, Close does nothing.
 */
#include "game/gui/GuiPanelBase.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/gui/GuiManager.h"

namespace tamo::UGUI {

void GuiPanelBase::OnEnable() { ++TimesSeen; }

void GuiPanelBase::Start() { Owner().SetLayer(UiLayer); }

void GuiPanelBase::Destroy() {
  Owner().SetActive(false);
  runtime().Destroy(&Owner());
}

void GuiWindowBase::Close() {
  if (GuiManager* manager = GuiManager::Instance(runtime())) manager->CloseWindow(this);
}

void GuiPopUpBase::Close() {
  if (GuiManager* manager = GuiManager::Instance(runtime())) manager->ClosePopUp(this);
}

}  // namespace tamo::UGUI
