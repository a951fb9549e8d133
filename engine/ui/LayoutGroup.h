#pragma once

#include <vector>

#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiRect.h"

namespace tamo::engine {

class RectTransform;
class Runtime;

// What a child asks of the layout group it is in; -1 leaves a value unset. Without one
// (or with a size unset) a child keeps its own size where the group does not control it,
// and gets 0 before any stretching where it does.
class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
};

// Places the active children of its object (those with a rectangle and not ignoring
// layout) inside its rectangle, less the padding. Children are pinned to the top-left
// corner; their size and position are written in canvas units.
class LayoutGroup : public Component {
 public:
  int paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  virtual void Arrange() = 0;

 protected:
  std::vector<RectTransform*> LaidOutChildren() const;
  Vector2 InnerSize() const;
  // Puts a child at `offset` from the inner area's top-left corner, with this size.
  void Place(RectTransform& child, Vector2 offset, Vector2 size) const;
};

// A row (horizontal) or column (vertical) of children with spacing between them. With
// control on an axis the group sets the children's size on it (preferred size, and on
// the main axis a share of the room left by flexibility); force-expand gives every child
// a share of that room, or the whole cross size.
class LinearLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = false, childControlHeight = false;
  bool childForceExpandWidth = false, childForceExpandHeight = false;

  void Arrange() override;

 protected:
  explicit LinearLayoutGroup(bool vertical) : _vertical(vertical) {}

 private:
  bool _vertical;
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
 public:
  HorizontalLayoutGroup() : LinearLayoutGroup(false) {}
};

class VerticalLayoutGroup : public LinearLayoutGroup {
 public:
  VerticalLayoutGroup() : LinearLayoutGroup(true) {}
};

// Cells of one size in rows from the top left, as many columns as fit (or a fixed
// number of columns or rows), the whole block aligned by childAlignment.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Vector2 cellSize{100, 100};
  Vector2 spacing;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void Arrange() override;
};

// Arranges every layout group under the device's canvases, parents before children so
// that a nested group works in the size its parent gave it. The frame does this before
// drawing; call it after changing a tree to read the new rectangles at once.
void RebuildLayouts(Runtime& runtime);

}  // namespace tamo::engine
