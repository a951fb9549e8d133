/*
 * Checks the projection of world points onto the screen and the component that keeps a UI element
 * on a world object. The projection returns screen x and y measured from the bottom left, with the
 * distance in front of the camera as z, negative when behind it. The follower tests move the
 * target, run a frame and compare the element's rectangle or its visibility.
 */
#include <gtest/gtest.h>

#include "engine/ui/Projection.h"
#include "engine/ui/WorldFollower.h"
#include "tests/engine/ui/UiFixture.h"

namespace tamo::engine::testing {
namespace {

TEST(ProjectionTest, WorldPointsLandOnTheScreenThroughTheCamera) {
  // A top-down camera 10 above the origin, looking straight down, 90 degrees high.
  CameraView top;
  top.position = {0, 10, 0};
  top.rotation = Quaternion::Euler(90, 0, 0);
  top.fieldOfView = 90;
  CameraView ortho = top;
  ortho.orthographic = true;
  ortho.orthographicSize = 5;
  CameraView rightHalf = top;
  rightHalf.viewport = {0.5f, 0, 0.5f, 1};
  // At depth 10, 90 degrees shows 10 units up and down and, at 2:1, 20 to each side, so z 10 lands
  // on y 800 and x 20 on x 1600. At depth 5 only 5 units fit, so 2.5 gives 400 + 400 / 2 = 600.
  // The right half viewport spans x 800 to 1600, with its middle at 1200.
  const Vector2 screen{1600, 800};  // 2:1

  struct Case {
    const char* what;
    const CameraView& camera;
    Vector3 world;
    Vector3 want;
  } cases[] = {
      {"straight below", top, {0, 0, 0}, {800, 400, 10}},
      {"at the top edge", top, {0, 0, 10}, {800, 800, 10}},
      {"at the right edge (twice as wide)", top, {20, 0, 0}, {1600, 400, 10}},
      {"nearer the camera spreads out", top, {0, 5, 2.5f}, {800, 600, 5}},
      {"orthographic ignores depth", ortho, {0, 5, 2.5f}, {800, 600, 5}},
      {"orthographic at the bottom edge", ortho, {0, 0, -5}, {800, 0, 10}},
      {"into a viewport", rightHalf, {0, 0, 10}, {1200, 800, 10}},
  };
  for (const Case& c : cases) {
    const Vector3 got = WorldToScreenPoint(c.camera, screen, c.world);
    EXPECT_NEAR(got.x, c.want.x, 0.01f) << c.what;
    EXPECT_NEAR(got.y, c.want.y, 0.01f) << c.what;
    EXPECT_NEAR(got.z, c.want.z, 0.01f) << c.what;
  }
  EXPECT_LT(WorldToScreenPoint(top, screen, {0, 20, 0}).z, 0) << "behind the camera";
}

using WorldFollowerTest = UiTest;

TEST_F(WorldFollowerTest, AnElementFollowsItsCharacterAndHidesBehindTheCamera) {
  CameraView camera;
  camera.position = {0, 10, 0};
  camera.rotation = Quaternion::Euler(90, 0, 0);
  camera.fieldOfView = 90;
  auto projector = std::make_shared<CameraProjector>(camera, Vector2{800, 600});
  Ui(runtime).SetProjector(projector);

  Canvas* canvas = MakeCanvas("Hud");
  RectTransform* bar = MakeTarget(canvas->Owner(), "HealthBar", {0, 0}, {40, 6});
  // The pivot is the bottom centre, so the bar stands on the projected point and its left edge is
  // half its width, 20, to the left.
  bar->pivot = {0.5f, 0};
  SceneObject* enemy = runtime.CreateObject("Enemy");
  auto* follower = bar->Owner().AddComponent<WorldFollower>();
  follower->target = Ref<SceneObject>(enemy);
  follower->worldOffset = {0, 0, 1};  // a little above it on the screen

  enemy->GetTransform().SetPosition({2, 0, 0});
  Frame();
  // The expected point is the enemy's position plus the offset, put through the same projector, so
  // this checks the follower's placement and not the projection itself.
  const Vector3 head = projector->WorldToScreenPoint({2, 0, 1});
  EXPECT_EQ(bar->ScreenRect(), (Rect{head.x - 20, head.y, 40, 6}));
  EXPECT_TRUE(follower->Visible());

  enemy->GetTransform().SetPosition({-3, 0, 2});
  Frame();
  const Vector3 moved = projector->WorldToScreenPoint({-3, 0, 3});
  EXPECT_EQ(bar->ScreenRect().Min(), (Vector2{moved.x - 20, moved.y}));

  enemy->GetTransform().SetPosition({0, 30, 0});  // above the camera
  Frame();
  EXPECT_FALSE(follower->Visible());
  // Hiding works through the canvas group: the bar turns transparent and also stops catching
  // pointers, which an invisible bar would otherwise still do.
  EXPECT_EQ(bar->Owner().GetComponent<CanvasGroup>()->alpha, 0);
  EXPECT_FALSE(bar->Owner().GetComponent<CanvasGroup>()->blocksRaycasts);

  runtime.Destroy(enemy);
  // This puts the enemy back in front of the camera, so its position no longer explains a hidden
  // bar. What is left is that the target was destroyed.
  enemy->GetTransform().SetPosition({0, 0, 0});
  Frame();
  Frame();
  EXPECT_FALSE(follower->Visible()) << "the character is gone";
}

}  // namespace
}  // namespace tamo::engine::testing
