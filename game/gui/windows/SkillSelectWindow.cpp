/*
 * Shows the skills offered at a level-up and prepares the confirm button for the marked one.
 * initialize rebuilds the window from SkillManager's current offer, on start and on each enable.
 * SetSelection then marks a slot, shows the skill's description and gives the confirm button its
 * name. The two share Skills, which initialize fills and SetSelection indexes, so a new offer can
 * be picked only after initialize has run.
 */
#include "game/gui/windows/SkillSelectWindow.h"

#include "engine/core/DeviceInstance.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/Debug.h"
#include "game/gui/UiClickable.h"
#include "game/player/PlayerController.h"
#include "game/player/Skill.h"
#include "game/player/SkillManager.h"

namespace tamo::UGUI {
namespace {
// Must match the cases in Slot, which returns null for other indexes; a fourth slot needs its own
// Ref and case as well.
constexpr int SlotCount = 3;
}  // namespace

SkillSelectWindow* SkillSelectWindow::Instance(engine::Runtime& runtime) {
  return engine::DeviceInstance<SkillSelectWindow>::Get(runtime);
}

void SkillSelectWindow::Awake() { engine::DeviceInstance<SkillSelectWindow>::Set(runtime(), this); }

void SkillSelectWindow::Start() {
  GuiWindowBase::Start();
  initialize();
}

void SkillSelectWindow::OnEnable() {
  GuiWindowBase::OnEnable();
  initialize();
}

void SkillSelectWindow::OnDestroy() { engine::DeviceInstance<SkillSelectWindow>::Clear(runtime(), this); }

engine::SceneObject* SkillSelectWindow::Slot(int index) const {
  switch (index) {
    case 0:
      return Selection0.Get();
    case 1:
      return Selection1.Get();
    case 2:
      return Selection2.Get();
    default:
      return nullptr;
  }
}

// A missing slot, or one without an image, is passed over, so callers can tint every index without
// checking.
void SkillSelectWindow::Tint(int index, bool marked) const {
  engine::SceneObject* slot = Slot(index);
  if (engine::Image* image = slot ? slot->GetComponent<engine::Image>() : nullptr)
    image->color = marked ? engine::Color::Green() : engine::Color::White();
}

void SkillSelectWindow::SetLevel(int lvl) {
  if (engine::Text* header = HeaderText.Get()) header->text = "Level " + std::to_string(lvl) + "!";
}

// Start and OnEnable both come here, so it clears Skills first; otherwise a second run would list
// each offer twice. Without a SkillManager the list stays empty and SetSelection refuses every
// index.
void SkillSelectWindow::initialize() {
  Skills.clear();
  PlayerController* player = PlayerController::Instance(runtime());
  SetLevel(player ? player->level : 0);
  // Confirm stays hidden until a skill is marked, because the button may still carry the name
  // picked at an earlier level-up.
  if (UiClickable* confirm = ConfirmButton.Get()) confirm->Owner().SetActive(false);
  if (engine::Text* description = DescriptionText.Get()) description->Owner().SetActive(false);
  SkillManager* manager = SkillManager::Instance(runtime());
  if (!manager) return;
  // The server drew this level-up's offer and takes only a pick from it; the window shows
  // what it sent. A slot without an offer is hidden, so it cannot be picked.
  for (int i = 0; i < SlotCount; ++i) {
    engine::SceneObject* slot = Slot(i);
    // A list shorter than three and a null entry both count as no offer. The size test comes
    // first, so the entry is read only when it exists.
    const bool offered = static_cast<size_t>(i) < manager->OfferedSkills.size() && manager->OfferedSkills[i];
    if (slot) slot->SetActive(offered);
    if (!offered) continue;
    const std::shared_ptr<Skill>& skill = manager->OfferedSkills[static_cast<size_t>(i)];
    if (slot) {
      if (auto* image = slot->GetComponent<engine::Image>()) image->sprite = skill->Icon.address;
      if (auto* label = slot->GetComponentInChildren<engine::Text>(true)) label->text = skill->Name;
    }
    // Added even when the slot object is missing: the list follows the offer, not the widgets.
    Skills.push_back(skill);
  }
  // Clears the mark left from an earlier choice.
  for (int i = 0; i < SlotCount; ++i) Tint(i, false);
}

void SkillSelectWindow::SetSelection(int index) {
  // With two offers, 0 and 1 pass and 2 is logged. A refused index leaves the earlier mark and the
  // confirm parameter as they were.
  if (index < 0 || static_cast<size_t>(index) >= Skills.size()) {
    Debug::LogError(runtime(), "SetSelection: there is no offer " + std::to_string(index) + " of " +
                                   std::to_string(Skills.size()));
    return;
  }
  const Skill& skill = *Skills[static_cast<size_t>(index)];
  if (engine::Text* description = DescriptionText.Get()) {
    description->text = skill.Description;
    description->Owner().SetActive(true);
  }
  if (UiClickable* confirm = ConfirmButton.Get()) {
    // The name is set before the button is shown, so it appears already carrying this skill.
    confirm->PointerUpParameters = skill.Name;
    confirm->Owner().SetActive(true);
  }
  // All slots are repainted, which removes the previous mark without having to remember it.
  for (int i = 0; i < SlotCount; ++i) Tint(i, i == index);
}

}  // namespace tamo::UGUI
