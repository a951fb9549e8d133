/*
 * Lists the graphics in drawing order and answers pointer hits from that same list, so what looks
 * topmost is also what gets hit. CollectDrawOrder finds the canvases that sort on their own,
 * orders them, and has Walk descend from each while folding in the canvas groups on the way.
 * RaycastAll then reads the list backwards.
 */
#include "engine/ui/UiRaycast.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace tamo::engine {

namespace {

// The combined effect of the canvas groups from the top down to one object.
struct GroupState {
  float alpha = 1;
  bool blocks = true;
  bool interactable = true;

  void Fold(const SceneObject& object) {
    for (const CanvasGroup* group : object.GetComponents<CanvasGroup>()) {
      alpha *= group->alpha;
      blocks = blocks && group->blocksRaycasts;
      interactable = interactable && group->interactable;
    }
  }
};

// A nested canvas sorting on its own still hides with a disabled canvas above it.
bool ParentsDraw(const Canvas& canvas) {
  for (const Canvas* up = canvas.ParentCanvas(); up; up = up->ParentCanvas())
    if (!up->Enabled()) return false;
  return true;
}

// The state is passed by value, so a group affects its own subtree and not its siblings. An
// inactive object ends the descent, which is why checking ActiveSelf is enough here.
void Walk(const SceneObject& object, const Canvas& sorting, GroupState state, std::vector<DrawItem>& out) {
  if (!object.ActiveSelf()) return;
  // A nested canvas that sorts on its own is drawn from its own root; a disabled one not at all.
  const Canvas* canvas = object.GetComponent<Canvas>();
  if (canvas && (&canvas->SortingCanvas() != &sorting || !canvas->Enabled())) return;
  state.Fold(object);
  for (Graphic* graphic : object.GetComponents<Graphic>())
    if (graphic->enabled) out.push_back({graphic, &sorting, state.alpha, state.blocks, state.interactable});
  for (const Transform* child : object.GetTransform().Children()) Walk(child->Owner(), sorting, state, out);
}

}  // namespace

std::vector<DrawItem> CollectDrawOrder(Runtime& runtime) {
  std::vector<Canvas*> roots;
  for (Canvas* canvas : runtime.FindObjectsOfType<Canvas>())
    if (canvas->IsActiveAndEnabled() && &canvas->SortingCanvas() == canvas && ParentsDraw(*canvas))
      roots.push_back(canvas);
  // The sort is stable, so canvases with equal layer and order stay in the order they were found.
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingLayer != b->sortingLayer ? a->sortingLayer < b->sortingLayer
                                              : a->sortingOrder < b->sortingOrder;
  });
  std::vector<DrawItem> out;
  for (const Canvas* root : roots) {
    // A canvas group above a nested sorting canvas still applies to it.
    GroupState state;
    // Walk starts at the canvas itself, so groups on its parents have to be folded in beforehand.
    for (SceneObject* up = root->Owner().Parent(); up; up = up->Parent()) state.Fold(*up);
    Walk(root->Owner(), *root, state, out);
  }
  return out;
}

std::vector<DrawItem> RaycastAll(Runtime& runtime, Vector2 screenPoint) {
  std::vector<DrawItem> hits;
  const std::vector<DrawItem> order = CollectDrawOrder(runtime);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (!it->graphic->raycastTarget || !it->blocksRaycasts) continue;
    if (it->canvas->renderMode == Canvas::RenderMode::WorldSpace) continue;
    const auto* rect = it->graphic->Owner().GetComponent<RectTransform>();
    if (rect && rect->Contains(screenPoint)) hits.push_back(*it);
  }
  return hits;
}

}  // namespace tamo::engine
