/*
 * Checks where row, column and grid groups put their children inside a 300 by 200 panel. A test
 * creates children, adds a group, sets its options and has the layout rebuilt, directly or by
 * running a frame, then compares screen rectangles. In those y grows upwards while groups fill
 * from the top, so earlier rows have the larger y. The table tests share one panel and clear it
 * after each case.
 */
#include <gtest/gtest.h>

#include "engine/ui/LayoutGroup.h"
#include "tests/engine/ui/UiFixture.h"

namespace tamo::engine::testing {
namespace {

class LayoutGroupTest : public UiTest {
 protected:
  LayoutGroupTest() {
    canvas = MakeCanvas("Canvas");
    panel = MakeRect(canvas->Owner(), "Panel", {100, 100}, {300, 200});  // x 100..400, y 100..300
  }

  // The children all start at the panel's corner, so a different place in the result comes from
  // the group. The sizes matter only on axes the group does not control; on a controlled axis the
  // group replaces them.
  std::vector<RectTransform*> Children(std::vector<Vector2> sizes) {
    std::vector<RectTransform*> children;
    for (size_t i = 0; i < sizes.size(); ++i)
      children.push_back(MakeRect(panel->Owner(), "Child" + std::to_string(i), {0, 0}, sizes[i]));
    return children;
  }

  Canvas* canvas;
  RectTransform* panel;
};

TEST_F(LayoutGroupTest, RowsAndColumnsPlaceChildrenWithPaddingSpacingAndAlignment) {
  // Padding of 10 leaves x 110 to 390 and y 110 to 290, that is 280 by 180. In the top left row
  // the first child sits at y 290 - 20 = 270 and the second at x 110 + 50 + 5 = 165. Aligned
  // right, the row is 50 + 5 + 70 = 125 wide and starts at 390 - 125 = 265.
  struct Case {
    const char* what;
    bool vertical;
    TextAnchor alignment;
    // Expanding without control widens the slots but not the children: the spare 280 - 125 = 155
    // is halved, so the second child starts at 110 + 50 + 77.5 + 5 = 242.5. With control as well
    // the children fill their slots, (280 - 5) / 2 = 137.5 each.
    bool controlWidth, controlHeight, expandWidth, expandHeight;
    std::vector<Rect> want;  // children of 50x20 and 70x40
  } cases[] = {
      {"row, top left",
       false,
       TextAnchor::UpperLeft,
       false,
       false,
       false,
       false,
       {{110, 270, 50, 20}, {165, 250, 70, 40}}},
      {"row, middle right",
       false,
       TextAnchor::MiddleRight,
       false,
       false,
       false,
       false,
       {{265, 190, 50, 20}, {320, 180, 70, 40}}},
      {"row, expanding slots without control",
       false,
       TextAnchor::UpperLeft,
       false,
       false,
       true,
       false,
       {{110, 270, 50, 20}, {242.5f, 250, 70, 40}}},
      {"row, controlled and expanded",
       false,
       TextAnchor::UpperLeft,
       true,
       true,
       true,
       true,
       {{110, 110, 137.5f, 180}, {252.5f, 110, 137.5f, 180}}},
      {"column, top centre",
       true,
       TextAnchor::UpperCenter,
       false,
       false,
       false,
       false,
       {{225, 270, 50, 20}, {215, 225, 70, 40}}},
      {"column, bottom left",
       true,
       TextAnchor::LowerLeft,
       false,
       false,
       false,
       false,
       {{110, 155, 50, 20}, {110, 110, 70, 40}}},
      {"column, width controlled and expanded",
       true,
       TextAnchor::UpperLeft,
       true,
       false,
       true,
       false,
       {{110, 270, 280, 20}, {110, 225, 280, 40}}},
  };
  for (const Case& c : cases) {
    std::vector<RectTransform*> children = Children({{50, 20}, {70, 40}});
    LinearLayoutGroup* group =
        c.vertical ? static_cast<LinearLayoutGroup*>(panel->Owner().AddComponent<VerticalLayoutGroup>())
                   : panel->Owner().AddComponent<HorizontalLayoutGroup>();
    group->paddingLeft = group->paddingRight = group->paddingTop = group->paddingBottom = 10;
    group->spacing = 5;
    group->childAlignment = c.alignment;
    group->childControlWidth = c.controlWidth;
    group->childControlHeight = c.controlHeight;
    group->childForceExpandWidth = c.expandWidth;
    group->childForceExpandHeight = c.expandHeight;
    RebuildLayouts(runtime);
    for (size_t i = 0; i < children.size(); ++i)
      EXPECT_EQ(children[i]->ScreenRect(), c.want[i]) << c.what << ", child " << i;
    // The panel has to be bare before the next case. A leftover group would arrange the new
    // children too, and leftover children would take up room. The frame runs after the destroys
    // and before the panel is used again.
    runtime.Destroy(group);
    for (RectTransform* child : children) runtime.Destroy(&child->Owner());
    Frame();
  }
}

TEST_F(LayoutGroupTest, LayoutElementsAskForSizesAndShares) {
  std::vector<RectTransform*> children = Children({{10, 10}, {10, 10}, {10, 10}});
  auto* group = panel->Owner().AddComponent<HorizontalLayoutGroup>();
  // With both axes controlled, the 10 by 10 sizes given above no longer count and the layout
  // elements decide instead.
  group->childControlWidth = group->childControlHeight = true;
  auto* fixed = children[0]->Owner().AddComponent<LayoutElement>();
  fixed->preferredWidth = 60;
  fixed->preferredHeight = 30;
  auto* wide = children[1]->Owner().AddComponent<LayoutElement>();
  wide->preferredWidth = 40;
  wide->flexibleWidth = 3;
  auto* narrow = children[2]->Owner().AddComponent<LayoutElement>();
  narrow->minWidth = 20;
  narrow->flexibleWidth = 1;
  // 300 wide: 60 + 40 + 20 asked for, the 180 left shared 3 : 1.
  RebuildLayouts(runtime);
  EXPECT_EQ(children[0]->ScreenRect(), (Rect{100, 270, 60, 30}));
  // The shares are 40 + 180 * 3 / 4 = 175 and 20 + 180 / 4 = 65, each child starting where the one
  // before it ends. These two ask for no height, so they are 0 high and lie at the panel's top
  // edge, y 300.
  EXPECT_EQ(children[1]->ScreenRect(), (Rect{160, 300, 175, 0}));
  EXPECT_EQ(children[2]->ScreenRect(), (Rect{335, 300, 65, 0}));

  // An ignored or inactive child neither takes room nor moves.
  narrow->ignoreLayout = true;
  children[1]->Owner().SetActive(false);
  // A position no layout would give. If the group still handled this child, the rebuild would
  // overwrite it.
  children[2]->anchoredPosition = {7, 7};
  RebuildLayouts(runtime);
  EXPECT_EQ(children[0]->ScreenRect(), (Rect{100, 270, 60, 30}));
  EXPECT_EQ(children[2]->anchoredPosition, (Vector2{7, 7}));
}

TEST_F(LayoutGroupTest, GridsFillRowsFromTheTopLeft) {
  // Cells step by 60 + 10 = 70. Four columns need 270 and fit, five would need 340, so the fourth
  // cell starts at x 100 + 3 * 70 = 310. Two fixed rows for five cells need three columns, which
  // puts the fourth cell first in the second row, at y 300 - 60 - 70 = 170.
  struct Case {
    GridLayoutGroup::Constraint constraint;
    int count;
    TextAnchor alignment;
    // Alignment moves the whole block of cells. Centred, 270 by 130 leaves 15 at each side and 35
    // above, so the fourth cell is at x 100 + 15 + 210 = 325 and y 300 - 35 - 60 = 205.
    Vector2 fourth;  // the bottom-left corner of the fourth of five cells
  } cases[] = {
      {GridLayoutGroup::Constraint::Flexible, 0, TextAnchor::UpperLeft, {310, 240}},  // 4 of 60+10 fit in 300
      {GridLayoutGroup::Constraint::FixedColumnCount, 2, TextAnchor::UpperLeft, {170, 170}},
      {GridLayoutGroup::Constraint::FixedRowCount, 2, TextAnchor::UpperLeft, {100, 170}},  // 3 columns
      {GridLayoutGroup::Constraint::FixedColumnCount, 2, TextAnchor::LowerRight, {340, 170}},
      {GridLayoutGroup::Constraint::Flexible, 0, TextAnchor::MiddleCenter, {325, 205}},
  };
  for (const Case& c : cases) {
    // The children start at 1 by 1, so the 60 by 60 checked below can only come from cellSize.
    std::vector<RectTransform*> children = Children({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
    auto* grid = panel->Owner().AddComponent<GridLayoutGroup>();
    grid->cellSize = {60, 60};
    grid->spacing = {10, 10};
    grid->constraint = c.constraint;
    grid->constraintCount = c.count;
    grid->childAlignment = c.alignment;
    RebuildLayouts(runtime);
    EXPECT_EQ(children[3]->ScreenRect().Min(), c.fourth) << static_cast<int>(c.constraint);
    EXPECT_EQ(children[3]->ScreenRect().Size(), (Vector2{60, 60}));
    runtime.Destroy(grid);
    for (RectTransform* child : children) runtime.Destroy(&child->Owner());
    Frame();
  }
}

TEST_F(LayoutGroupTest, NestedGroupsWorkInTheSizeTheirParentGave) {
  auto* column = panel->Owner().AddComponent<VerticalLayoutGroup>();
  column->childControlWidth = column->childControlHeight = true;
  column->childForceExpandWidth = column->childForceExpandHeight = true;
  RectTransform* top = MakeRect(panel->Owner(), "Top", {0, 0}, {0, 0});
  MakeRect(panel->Owner(), "Bottom", {0, 0}, {0, 0});
  // Top is a child of the column and the parent of this row, so the column must be arranged first.
  // It gives Top the upper half, 300 by 100, and the row splits that into two widths of 150. In
  // the opposite order the row would be dividing a width of 0.
  auto* row = top->Owner().AddComponent<HorizontalLayoutGroup>();
  row->childControlWidth = row->childControlHeight = true;
  row->childForceExpandWidth = row->childForceExpandHeight = true;
  RectTransform* left = MakeRect(top->Owner(), "Left", {0, 0}, {0, 0});
  RectTransform* right = MakeRect(top->Owner(), "Right", {0, 0}, {0, 0});
  Frame();  // the frame arranges before drawing
  EXPECT_EQ(top->ScreenRect(), (Rect{100, 200, 300, 100}));
  EXPECT_EQ(left->ScreenRect(), (Rect{100, 200, 150, 100}));
  EXPECT_EQ(right->ScreenRect(), (Rect{250, 200, 150, 100}));
}

}  // namespace
}  // namespace tamo::engine::testing
