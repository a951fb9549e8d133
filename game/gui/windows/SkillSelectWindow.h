#pragma once

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "game/gui/GuiPanelBase.h"
#include "game/gui/UiCommandTargets.h"

namespace tamo::engine {
class Runtime;
class SceneObject;
class Text;
}  // namespace tamo::engine

namespace tamo {
struct Skill;
}

namespace tamo::UGUI {

class UiClickable;

// The skill choice of a level-up: the three skills the server offered this player, one
// marked at a time, and the confirm button that sends the marked one (the command
// "SkillSelectionConfirm" with the skill's name).
class SkillSelectWindow : public GuiWindowBase, public SkillSelectionView {
 public:
  // The three offers, each an object with an image and a child label.
  engine::Ref<engine::SceneObject> Selection0, Selection1, Selection2;
  engine::Ref<engine::Text> HeaderText, DescriptionText;
  engine::Ref<UiClickable> ConfirmButton;
  // The offers in display order.
  std::vector<std::shared_ptr<Skill>> Skills;

  static SkillSelectWindow* Instance(engine::Runtime& runtime);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

  void SetLevel(int lvl);
  void SetSelection(int index) override;

 private:
  void initialize();
  engine::SceneObject* Slot(int index) const;
  void Tint(int index, bool marked) const;
};

}  // namespace tamo::UGUI
