/*
 * Positions the children of row, column and grid groups inside the padded rectangle of their
 * object. RebuildLayouts walks down from each root canvas and runs Arrange on every group it meets
 * in active objects. Each Arrange collects the eligible children, computes offsets from the padded
 * top-left corner with y growing downwards, and lets Place turn them into anchors, size and
 * position. Parents are arranged before their children, because a nested group works from the size
 * it has been given.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace tamo::engine {

// Keeps sibling order, which decides the order in a row, column or grid.
std::vector<RectTransform*> LayoutGroup::LaidOutChildren() const {
  std::vector<RectTransform*> children;
  for (const Transform* child : Owner().GetTransform().Children()) {
    SceneObject& object = child->Owner();
    if (!object.ActiveSelf()) continue;
    auto* rect = object.GetComponent<RectTransform>();
    const auto* element = object.GetComponent<LayoutElement>();
    if (rect && !(element && element->ignoreLayout)) children.push_back(rect);
  }
  return children;
}

// Negative when the padding exceeds the rectangle; without a RectTransform the size counts as zero
// before padding.
Vector2 LayoutGroup::InnerSize() const {
  const auto* rect = Owner().GetComponent<RectTransform>();
  const Vector2 size = rect ? rect->Size() : Vector2{};
  return {size.x - static_cast<float>(paddingLeft + paddingRight),
          size.y - static_cast<float>(paddingTop + paddingBottom)};
}

void LayoutGroup::Place(RectTransform& child, Vector2 offset, Vector2 size) const {
  const Vector2 corner{static_cast<float>(paddingLeft) + offset.x, static_cast<float>(paddingTop) + offset.y};
  // Both anchors meet at the parent's top-left corner, so sizeDelta is the full size and y must be
  // negated to go down. A corner of (10, 20), size 100x40 and a centred pivot give the position
  // (60, -40).
  child.anchorMin = child.anchorMax = {0, 1};
  child.sizeDelta = size;
  child.anchoredPosition = {corner.x + child.pivot.x * size.x, -(corner.y + (1 - child.pivot.y) * size.y)};
}

namespace {

struct AxisNeeds {
  float preferred = 0;
  float flexible = 0;
};

AxisNeeds NeedsOf(const RectTransform& child, int axis, bool controlled, bool expand) {
  const auto* element = child.Owner().GetComponent<LayoutElement>();
  AxisNeeds needs;
  // An axis the group does not control keeps the child's current size; the element's minimum and
  // preferred sizes then have no effect.
  if (!controlled) needs.preferred = axis == 0 ? child.Size().x : child.Size().y;
  if (element) {
    const float min = axis == 0 ? element->minWidth : element->minHeight;
    const float preferred = axis == 0 ? element->preferredWidth : element->preferredHeight;
    const float flexible = axis == 0 ? element->flexibleWidth : element->flexibleHeight;
    // A negative value means unset. The minimum is applied afterwards and wins: preferred 50 with
    // minimum 80 gives 80.
    if (controlled && preferred >= 0) needs.preferred = preferred;
    if (controlled && min >= 0) needs.preferred = std::max(needs.preferred, min);
    if (flexible > 0) needs.flexible = flexible;
  }
  // Forced expansion gives every child a weight of at least 1, while a larger weight of its own
  // still counts.
  if (expand) needs.flexible = std::max(needs.flexible, 1.0f);
  return needs;
}

}  // namespace

void LinearLayoutGroup::Arrange() {
  const std::vector<RectTransform*> children = LaidOutChildren();
  if (children.empty()) return;
  // Axis 0 is x and 1 is y, the index into all the two-element arrays below.
  const int main = _vertical ? 1 : 0, cross = 1 - main;
  const bool control[2] = {childControlWidth, childControlHeight};
  const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
  const Vector2 inner = InnerSize();
  const float innerAxis[2] = {inner.x, inner.y};
  const Vector2 fraction = AnchorFraction(childAlignment);
  const float align[2] = {fraction.x, fraction.y};

  std::vector<AxisNeeds> mainNeeds;
  // Spacing lies only between children: three with a spacing of 10 use 20. The early return for an
  // empty list keeps the unsigned subtraction from wrapping.
  float used = spacing * static_cast<float>(children.size() - 1), flexTotal = 0;
  for (RectTransform* child : children) {
    mainNeeds.push_back(NeedsOf(*child, main, control[main], expand[main]));
    used += mainNeeds.back().preferred;
    flexTotal += mainNeeds.back().flexible;
  }
  // Room left along the main axis goes to the flexible children's slots; what nobody
  // takes moves the whole row or column by the alignment.
  const float room = innerAxis[main] - used;
  const bool share = room > 0 && flexTotal > 0;
  // Shared room fills the axis, leaving nothing to align. Otherwise room may be negative: at -40
  // with alignment 0.5 the row starts at -20 and overflows equally on both sides.
  float cursor = share ? 0 : room * align[main];
  for (size_t i = 0; i < children.size(); ++i) {
    RectTransform& child = *children[i];
    // With 200 to share and weights 1 and 3, two children preferring 50 get slots of 100 and 200.
    const float slot = mainNeeds[i].preferred + (share ? room * mainNeeds[i].flexible / flexTotal : 0);
    // An uncontrolled child keeps its own size and is aligned within the larger slot instead of
    // being stretched.
    const float mainSize = control[main] ? slot : mainNeeds[i].preferred;
    const AxisNeeds crossNeeds = NeedsOf(child, cross, control[cross], false);
    const float crossSize = control[cross] && expand[cross] ? innerAxis[cross] : crossNeeds.preferred;
    float offset[2], size[2];
    offset[main] = cursor + (slot - mainSize) * align[main];
    offset[cross] = (innerAxis[cross] - crossSize) * align[cross];
    size[main] = mainSize;
    size[cross] = crossSize;
    Place(child, {offset[0], offset[1]}, {size[0], size[1]});
    cursor += slot + spacing;
  }
}

void GridLayoutGroup::Arrange() {
  const std::vector<RectTransform*> children = LaidOutChildren();
  if (children.empty()) return;
  const Vector2 inner = InnerSize();
  const int count = static_cast<int>(children.size());
  const int wanted = std::max(constraintCount, 1);
  int columns = 1;
  switch (constraint) {
    case Constraint::FixedColumnCount:
      columns = wanted;
      break;
    case Constraint::FixedRowCount:
      // Rounds up so that no more than the wanted rows are needed: 7 children in 3 rows take 3
      // columns.
      columns = (count + wanted - 1) / wanted;
      break;
    case Constraint::Flexible:
      // One spacing is added to the width because the last column has none after it: width 320,
      // cells of 100 and spacing 10 give 330 / 110 = 3. The small term keeps rounding error from
      // losing a column that just fits. A step of zero or less leaves one column.
      if (cellSize.x + spacing.x > 0)
        columns = static_cast<int>(std::floor((inner.x + spacing.x) / (cellSize.x + spacing.x) + 1e-4f));
      break;
  }
  // At least one column keeps the divisions below valid, and no more than `count` keeps empty
  // columns out of the aligned block.
  columns = std::clamp(columns, 1, count);
  const int rows = (count + columns - 1) / columns;
  const Vector2 block{static_cast<float>(columns) * cellSize.x + static_cast<float>(columns - 1) * spacing.x,
                      static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y};
  const Vector2 fraction = AnchorFraction(childAlignment);
  const Vector2 start{(inner.x - block.x) * fraction.x, (inner.y - block.y) * fraction.y};
  for (int i = 0; i < count; ++i) {
    // Fills row by row: with 3 columns, index 4 lands in column 1 of row 1.
    const Vector2 cell{static_cast<float>(i % columns), static_cast<float>(i / columns)};
    Place(*children[static_cast<size_t>(i)],
          {start.x + cell.x * (cellSize.x + spacing.x), start.y + cell.y * (cellSize.y + spacing.y)},
          cellSize);
  }
}

namespace {

void ArrangeTree(const SceneObject& object) {
  if (!object.ActiveSelf()) return;
  // The object's own groups run before the descent, so nested groups measure rectangles that are
  // already sized.
  for (LayoutGroup* group : object.GetComponents<LayoutGroup>()) group->Arrange();
  for (const Transform* child : object.GetTransform().Children()) ArrangeTree(child->Owner());
}

}  // namespace

void RebuildLayouts(Runtime& runtime) {
  // Nested canvases are reached by the walk from their root; starting from them too would arrange
  // them twice.
  for (Canvas* canvas : runtime.FindObjectsOfType<Canvas>())
    if (canvas->IsRoot()) ArrangeTree(canvas->Owner());
}

}  // namespace tamo::engine
