/*
 * Checks how positions, rotations, scales, active flags and scenes behave when objects are put
 * under a parent. The fixture starts with two separate roots, the parent being moved, turned and
 * scaled, so a mistake in any of the three shows up in the results.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"

using namespace tamo::engine;

namespace {

struct TransformTest : ::testing::Test {
  Runtime runtime;
  SceneObject* parent = runtime.CreateObject("parent");
  SceneObject* child = runtime.CreateObject("child");

  void SetUp() override {
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    child->GetTransform().SetPosition({10, 0, 5});
  }
};

}  // namespace

TEST_F(TransformTest, ReparentingKeepsWorldPlacementByDefault) {
  ASSERT_TRUE(child->SetParent(parent));
  EXPECT_TRUE(child->GetTransform().Position() == Vector3(10, 0, 5));
  // Five units forward of the parent is, in its rotated and scaled frame, -2.5 along x.
  EXPECT_TRUE(child->GetTransform().LocalPosition() == Vector3(-2.5f, 0, 0));
  // The parent doubles sizes, so keeping the world scale at 1 requires a local scale of 0.5.
  EXPECT_TRUE(child->GetTransform().LossyScale() == Vector3(1, 1, 1));
  EXPECT_EQ(child->GetTransform().Rotation().EulerAngles().y, 0);
}

TEST_F(TransformTest, ReparentingCanKeepLocalPlacementInstead) {
  ASSERT_TRUE(child->SetParent(parent, false));
  EXPECT_TRUE(child->GetTransform().LocalPosition() == Vector3(10, 0, 5));
  // Local (10,0,5) under a parent at x=10 turned 90 degrees and scaled by 2.
  EXPECT_TRUE(child->GetTransform().Position() == Vector3(20, 0, -20));
}

TEST_F(TransformTest, ParentMovesCarryChildrenAndCyclesAreRefused) {
  child->SetParent(parent);
  parent->GetTransform().Translate({0, 0, 1});
  // The parent is turned by 90 degrees, yet the child moves along world z: Translate uses world
  // axes here, not the parent's own.
  EXPECT_TRUE(child->GetTransform().Position() == Vector3(10, 0, 6));
  // Accepting this would make the two objects each other's ancestor; the call returns false and
  // leaves the parent a root.
  EXPECT_FALSE(parent->SetParent(child));
  EXPECT_EQ(parent->Parent(), nullptr);
  EXPECT_EQ(parent->GetTransform().Find("child"), &child->GetTransform());
  EXPECT_EQ(parent->GetTransform().Find("missing"), nullptr);
}

TEST_F(TransformTest, ActiveInHierarchyFollowsEveryAncestor) {
  SceneObject* grandchild = runtime.CreateObject("grandchild", child);
  child->SetParent(parent);
  parent->SetActive(false);
  EXPECT_TRUE(grandchild->ActiveSelf());
  EXPECT_FALSE(grandchild->ActiveInHierarchy());
  parent->SetActive(true);
  // The grandchild's own flag never changed, so reactivating the top ancestor is enough to bring
  // it back.
  EXPECT_TRUE(grandchild->ActiveInHierarchy());
  EXPECT_EQ(parent->GetTransform().Find("child/grandchild"), &grandchild->GetTransform());
}

TEST_F(TransformTest, ChildMovesIntoItsParentsScene) {
  SceneId other = runtime.Scenes().CreateScene("other");
  SceneObject* elsewhere = runtime.CreateObjectInScene("elsewhere", other);
  child->SetParent(elsewhere);
  EXPECT_EQ(child->Scene(), other);
  // The child is in this scene too but is no longer a root, so only its parent is listed.
  EXPECT_EQ(runtime.RootObjects(other), std::vector<SceneObject*>{elsewhere});
}
