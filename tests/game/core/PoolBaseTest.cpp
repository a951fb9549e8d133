/*
 * Checks a pool that holds one type of behaviour and moves its copies between a free list and a
 * used list. A small template written to disk supplies the copies; each test makes a pool, takes
 * from it with Get and gives back with ReturnObject. The stock exists as soon as construction
 * ends, so no test has to step a frame.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentLoader.h"
#include "game/core/PoolBase.h"
#include "tests/game/core/PoolTestSupport.h"

namespace tamo::testing {
namespace {

// What a stock is of, in these tests.
class Chip : public engine::Behaviour {};
class ChipPool : public PoolBase<Chip> {};

class PoolBaseTest : public PoolTest {
 protected:
  PoolBaseTest() {
    // The template names its component by this string, so the type has to be known before a pool
    // makes copies of it.
    runtime.Content().Types().Register<Chip>("Chip");
    engine::testing::WriteFile(folder / "templates/Chip.json",
                               R"({"assetId": "00000000000000000000000000000c01", "root": {"name": "Chip",
                                   "components": [{"type": "Chip"}]}})");
  }
  ChipPool* MakePool(const std::string& address, int size, bool isExpandable) {
    // The pool makes its stock when the bracket closes, so template, size and expandability must
    // be set before EndConstruction; later changes would miss the first copies.
    runtime.BeginConstruction();
    auto* pool = runtime.CreateObject("Chips")->AddComponent<ChipPool>();
    pool->objectTemplate = engine::AssetRef{address};
    pool->size = size;
    pool->isExpandable = isExpandable;
    runtime.EndConstruction();
    return pool;
  }
};

TEST_F(PoolBaseTest, TheStockIsMadeInactiveUnderThePoolAndGrowsOnlyWhenAllowed) {
  for (bool expandable : {false, true}) {
    SCOPED_TRACE(expandable);
    ChipPool* pool = MakePool("templates/Chip", 2, expandable);
    ASSERT_EQ(pool->freeList.size(), 2u);
    for (const auto& chip : pool->freeList) {
      EXPECT_FALSE(chip->Owner().ActiveSelf());
      EXPECT_EQ(chip->Owner().Parent(), &pool->Owner());
    }
    Chip* first = pool->Get();
    Chip* second = pool->Get();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->Owner().ActiveSelf());  // the caller activates it
    // The stock of two is used up here. The fixed pool answers null and still has two in use; the
    // expandable one makes a third copy.
    Chip* third = pool->Get();
    EXPECT_EQ(third != nullptr, expandable);
    EXPECT_EQ(pool->usedList.size(), expandable ? 3u : 2u);
    EXPECT_TRUE(pool->freeList.empty());
  }
}

// The copy comes back moved, active and under another parent, so each of the three has to be
// undone.
TEST_F(PoolBaseTest, AReturnedCopyIsResetAndAReturnTwiceGivesItOutOnce) {
  ChipPool* pool = MakePool("templates/Chip", 1, false);
  Chip* chip = pool->Get();
  engine::SceneObject* elsewhere = runtime.CreateObject("Elsewhere");
  chip->Owner().SetParent(elsewhere);
  chip->Owner().SetActive(true);
  chip->Owner().GetTransform().SetLocalPosition({3, 0, 3});
  pool->ReturnObject(chip);
  // If the second return listed the chip again, the next two Get calls would hand the same object
  // to two users. With a stock of one and no growth, the second Get must give null.
  pool->ReturnObject(chip);
  EXPECT_EQ(pool->freeList.size(), 1u);
  EXPECT_FALSE(chip->Owner().ActiveSelf());
  EXPECT_EQ(chip->Owner().Parent(), &pool->Owner());
  EXPECT_NEAR(chip->Owner().GetTransform().LocalPosition().x, 0, 1e-6);
  EXPECT_EQ(pool->Get(), chip);
  EXPECT_EQ(pool->Get(), nullptr);
}

TEST_F(PoolBaseTest, ATemplateWithoutTheBehaviourIsReportedOnceAndGivesNothing) {
  ChipPool* pool = MakePool("templates/Spark", 3, true);
  EXPECT_TRUE(pool->freeList.empty());
  EXPECT_EQ(pool->Get(), nullptr);
  // One report covers the stock of three and the later Get, although the pool may grow and could
  // try again each time.
  EXPECT_EQ(capture.Count("Pool template templates/Spark has no Chip"), 1u);
}

}  // namespace
}  // namespace tamo::testing
