/*
 * Checks the decals that a spawner scatters on the ground as ECS entities. SpawnSprite is reached
 * through the single current spawner, and the tests read the resulting SpriteDecal components back
 * from the world. Random placement is checked by bounds over many decals, fixed placement by
 * comparing two.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/ecs/World.h"
#include "engine/math/Quaternion.h"
#include "game/projectiles/SpriteDecal.h"
#include "game/projectiles/SpriteEntitySpawner.h"
#include "tests/game/projectiles/EffectsTestSupport.h"

namespace tamo::effectstest {
namespace {

using engine::Quaternion;
using engine::Vector3;

class DecalTest : public EffectsTest {
 protected:
  SpriteEntitySpawner* MakeSpawner(std::vector<std::string> materials) {
    runtime.BeginConstruction();
    auto* spawner = runtime.CreateObject("Decals")->AddComponent<SpriteEntitySpawner>();
    spawner->_mesh = "decals/quad";
    spawner->_material = std::move(materials);
    runtime.EndConstruction();
    return spawner;
  }
  // Returns copies, so the checks run after the pass over the world has ended.
  std::vector<SpriteDecal> Decals() {
    std::vector<SpriteDecal> decals;
    runtime.Ecs().Each<const SpriteDecal>(
        [&](engine::Entity, const SpriteDecal& decal) { decals.push_back(decal); });
    return decals;
  }
};

// Lies flat: its face (the quad's forward side) looks straight up.
void ExpectFlat(const SpriteDecal& decal) {
  const Vector3 face = decal.rotation * Vector3::Forward();
  EXPECT_NEAR(face.y, 1, 1e-4);
  // The dot product of a quaternion with itself is its squared length, so the root must be 1 for a
  // pure rotation.
  EXPECT_NEAR(std::sqrt(Quaternion::Dot(decal.rotation, decal.rotation)), 1, 1e-4);
}

TEST_F(DecalTest, ADecalWithEveryFlagLiesJustAboveItsSpotWithinAUnitAndScaledBetweenTheBounds) {
  MakeSpawner({"decals/a", "decals/b", "decals/c"});
  const Vector3 spot{5, 2, -4};
  // With 300 decals about 25 fall in each of the 12 heading steps and 100 on each material, so an
  // empty group points to a fault in the spread and not to chance.
  for (int i = 0; i < 300; ++i) SpriteEntitySpawner::Instance()->SpawnSprite(spot, true, true, true);
  const std::vector<SpriteDecal> decals = Decals();
  ASSERT_EQ(decals.size(), 300u);
  std::set<std::string> materials;
  std::set<int> headings;  // in 30-degree steps
  for (const SpriteDecal& decal : decals) {
    // The small lift varies between 0.01 and 0.05; the extra 1e-5 absorbs the rounding of adding
    // it to the spot's height.
    EXPECT_GE(decal.position.y - spot.y, 0.01f - 1e-5);
    EXPECT_LE(decal.position.y - spot.y, 0.05f + 1e-5);
    EXPECT_LE(std::abs(decal.position.x - spot.x), 1 + 1e-5);
    EXPECT_LE(std::abs(decal.position.z - spot.z), 1 + 1e-5);
    EXPECT_GE(decal.scale, 0.8f);
    EXPECT_LE(decal.scale, 3.f);
    EXPECT_EQ(decal.mesh, "decals/quad");
    ExpectFlat(decal);
    // The decal lies flat, so the quad's up side points along the ground and gives its heading.
    const Vector3 top = decal.rotation * Vector3::Up();
    // The angle runs from -180 to 180 degrees, which floor sorts into steps -6 to 5. For example
    // 45 degrees is step 1 and -10 is step -1; plain truncation would merge the two steps around
    // zero.
    headings.insert(static_cast<int>(std::floor(std::atan2(top.x, top.z) * 180 / 3.14159265 / 30)));
    materials.insert(decal.material);
  }
  EXPECT_EQ(materials.size(), 3u);
  EXPECT_EQ(headings.size(), 12u);  // turned every way
}

TEST_F(DecalTest, WithoutFlagsADecalKeepsItsSpotItsSizeAndOneHeading) {
  MakeSpawner({"decals/only"});
  SpriteEntitySpawner::Instance()->SpawnSprite({1, 0, 1}, false, false, false);
  SpriteEntitySpawner::Instance()->SpawnSprite({1, 0, 1}, false, false, false);
  const std::vector<SpriteDecal> decals = Decals();
  ASSERT_EQ(decals.size(), 2u);
  for (const SpriteDecal& decal : decals) {
    EXPECT_FLOAT_EQ(decal.position.x, 1);
    EXPECT_FLOAT_EQ(decal.position.z, 1);
    // The lift above the ground is applied even with all flags off.
    EXPECT_GE(decal.position.y, 0.01f - 1e-6);
    EXPECT_LE(decal.position.y, 0.05f + 1e-6);
    EXPECT_FLOAT_EQ(decal.scale, 1);
    EXPECT_EQ(decal.material, "decals/only");
    ExpectFlat(decal);
  }
  // Two decals are needed here, since a fixed heading shows only by comparison.
  EXPECT_LT(Quaternion::Angle(decals[0].rotation, decals[1].rotation), 0.01f);
}

TEST_F(DecalTest, NoMaterialsMeansNoDecals) {
  // Every flag is on, so the empty material list alone keeps the decal away.
  MakeSpawner({})->SpawnSprite({}, true, true, true);
  EXPECT_TRUE(Decals().empty());
}

TEST_F(DecalTest, ASecondSpawnerRemovesItselfAndDecalsOutliveTheSpawner) {
  SpriteEntitySpawner* first = MakeSpawner({"decals/a"});
  SpriteEntitySpawner* second = MakeSpawner({"decals/b"});
  // The later spawner is marked for destruction as soon as it wakes, and the first stays the
  // current one.
  EXPECT_TRUE(second->IsDestroying());
  EXPECT_EQ(SpriteEntitySpawner::Instance(), first);
  first->SpawnSprite({}, true, true, true);
  runtime.Destroy(&first->Owner());
  // Destroy takes effect with the frame, after which no spawner is current, yet the decal remains
  // because it is an entity of the world.
  StepFrame();
  EXPECT_EQ(SpriteEntitySpawner::Instance(), nullptr);
  EXPECT_EQ(Decals().size(), 1u);
}

TEST_F(DecalTest, ADecalAskedForDuringAnEcsPassComesOnceThePassIsOver) {
  SpriteEntitySpawner* spawner = MakeSpawner({"decals/a"});
  struct Hurt {
    Vector3 at;
  };
  engine::World& world = runtime.Ecs();
  world.Add<Hurt>(world.CreateEntity(), Hurt{{2, 0, 2}});
  // Spawning from inside Each would add entities to the world being walked, so the request is held
  // until the next frame.
  world.Each<Hurt>([&](engine::Entity, Hurt& hurt) { spawner->SpawnSprite(hurt.at, true, true, true); });
  EXPECT_TRUE(Decals().empty());
  StepFrame();
  EXPECT_EQ(Decals().size(), 1u);
}

}  // namespace
}  // namespace tamo::effectstest
