/*
 * Presses controls by path through the pointer queue of UiSystem. Tap and Drag first call Reach,
 * which finds the object and checks by raycast that its centre can be hit; only then do they queue
 * pointer events. Nothing is delivered until ProcessInput next runs, so true means the control was
 * reachable, not that its handler has run.
 */
#include "engine/ui/UiDriver.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRaycast.h"
#include "engine/ui/UiSystem.h"

namespace tamo::engine {

namespace {

// "Window/Panel/Button" looks up "Window" by name and then "Panel/Button" beneath it. Without a
// slash the whole path is the name.
SceneObject* FindByPath(Runtime& runtime, std::string_view path) {
  const size_t slash = path.find('/');
  SceneObject* root = runtime.FindObjectByName(path.substr(0, slash));
  if (!root || slash == std::string_view::npos) return root;
  Transform* found = root->GetTransform().Find(path.substr(slash + 1));
  return found ? &found->Owner() : nullptr;
}

bool IsWithin(const SceneObject& object, const SceneObject& ancestor) {
  for (const SceneObject* at = &object; at; at = at->Parent())
    if (at == &ancestor) return true;
  return false;
}

}  // namespace

bool UiDriver::Reach(std::string_view path, Vector2& point) {
  auto fail = [&](std::string_view why) {
    _error = fmt::format("'{}' {}", path, why);
    return false;
  };
  _error.clear();
  SceneObject* object = FindByPath(_runtime, path);
  if (!object) {
    _error = fmt::format("no object '{}'", path);
    return false;
  }
  if (!object->ActiveInHierarchy()) return fail("is inactive");
  const auto* rect = object->GetComponent<RectTransform>();
  if (!rect) return fail("has no rectangle");
  point = rect->ScreenRect().Center();
  const std::vector<DrawItem> hits = RaycastAll(_runtime, point);
  if (hits.empty()) return fail("takes no pointers");
  const SceneObject& top = hits.front().graphic->Owner();
  // The topmost hit may be a child, such as the label on a button, and still counts as the object.
  if (!IsWithin(top, *object)) return fail(fmt::format("is covered by '{}'", top.Name()));
  return true;
}

bool UiDriver::Tap(std::string_view path) {
  Vector2 point;
  if (!Reach(path, point)) return false;
  UiSystem& ui = Ui(_runtime);
  ui.PointerDown(_pointerId, point);
  ui.PointerUp(_pointerId, point);
  return true;
}

bool UiDriver::Drag(std::string_view path, Vector2 delta, int steps) {
  Vector2 point;
  if (!Reach(path, point)) return false;
  UiSystem& ui = Ui(_runtime);
  ui.PointerDown(_pointerId, point);
  // At least one step keeps the division below defined and gives the drag a move. A delta of 100
  // in 4 steps moves to 25, 50, 75 and 100.
  steps = std::max(steps, 1);
  for (int i = 1; i <= steps; ++i)
    ui.PointerMove(_pointerId, point + delta * (static_cast<float>(i) / steps));
  ui.PointerUp(_pointerId, point + delta);
  return true;
}

}  // namespace tamo::engine
