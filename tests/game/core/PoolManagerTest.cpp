/*
 * Exercises the manager that hands out pooled scene objects by type name, by template or by
 * network asset id. An object leaves the idle list, waits inactive until its appearance time has
 * passed, becomes active, and goes back to idle when it is returned by a call or by its own timer.
 * Many checks therefore step at least one frame between taking an object and returning it. The
 * shared fixture supplies the manager under test, and its pools start without idle objects.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/math/Quaternion.h"
#include "game/core/PooledObject.h"
#include "game/match/MatchManager.h"
#include "tests/game/core/PoolTestSupport.h"

namespace tamo::testing {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

// Pools exist for the authored entries before anything is taken. Named pools are looked up by type
// and networked ones by asset id, so a template can be known in one way and not in the other.
TEST_F(PoolTest, TheAuthoredListsMakeOnePoolPerTypeAndPerNetworkedTemplate) {
  ASSERT_NE(pools, nullptr);
  EXPECT_EQ(PoolManager::Instance(), pools);
  // The first entry of a type wins; an entry without a type makes no named pool.
  ASSERT_NE(pools->NamedPool("spark"), nullptr);
  EXPECT_EQ(Named("spark").poolTemplateToUse.template_.address, "templates/Spark");
  EXPECT_NE(pools->NamedPool("timed"), nullptr);
  EXPECT_EQ(pools->NamedPool(""), nullptr);
  // Only a template with a network identity is pooled for the network.
  EXPECT_NE(pools->NetworkedPool(kDroneAsset), nullptr);
  EXPECT_EQ(pools->NetworkedPool("00000000000000000000000000000a01"), nullptr);
  // The entry is left out of the networked pools and reported, once.
  EXPECT_EQ(capture.Count("Pooled network template templates/Spark has no NetworkIdentity"), 1u);
}

// With an appearance time of 0 the object still waits for the next frame; with 0.5 it appears on
// the first frame later than that. Until then it is in the waiting list, and not in the active
// one.
TEST_F(PoolTest, AHandedOutObjectAppearsOnTheFirstFrameAfterItsAppearanceTime) {
  for (float appearance : {0.f, 0.5f}) {
    SCOPED_TRACE(appearance);
    PoolObjectSettings settings;
    settings.appearanceTime = appearance;
    settings.positionToSet = {1, 0, 2};
    settings.rotationToSet = Quaternion::Euler(0, 90, 0);
    const double handedOut = Now();
    SceneObject* object = pools->GetPooledObject("spark", settings);
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_EQ(Named("spark").WaitingForActivationPool().size(), 1u);
    // Holds the last time at which the object was still inactive. If that lies no later than the
    // appearance time, the object did not miss a frame in which it was due.
    double lastInactive = handedOut;
    // The limit of two seconds ends the loop if the object never appears.
    while (!object->ActiveSelf() && Now() < handedOut + 2) {
      lastInactive = Now();
      StepFrame();
    }
    ASSERT_TRUE(object->ActiveSelf());
    // Never in the frame of the hand-out, and not before the appearance time has passed.
    EXPECT_GT(Now(), handedOut);
    EXPECT_GE(Now() - handedOut, appearance);
    EXPECT_LE(lastInactive - handedOut, appearance + 1e-6);
    EXPECT_NEAR(object->GetTransform().Position().x, 1, 1e-5);
    EXPECT_NEAR(object->GetTransform().Position().z, 2, 1e-5);
    EXPECT_LT(Quaternion::Angle(object->GetTransform().Rotation(), settings.rotationToSet), 0.01f);
    EXPECT_EQ(Named("spark").ActivePool().size(), 1u);
    // The next round expects exactly one waiting and one active object, so this one has to go back
    // first.
    EXPECT_TRUE(pools->ReturnObjectToPool("spark", object));
  }
}

// Placement is applied on activation, not at the hand-out. Each case moves the object to (7, 0, 7)
// in between, so a position that survives shows that the settings were not applied.
TEST_F(PoolTest, ActivationPlacesTheObjectAsTheSettingsSay) {
  SceneObject* parent = runtime.CreateObject("Holder");
  parent->GetTransform().SetPosition({10, 0, 0});
  struct Case {
    const char* name;
    bool withParent;
    bool local;
    Vector3 expected;  // world position after activation
  };
  // The holder stands at x = 10. A local (1, 0, 1) below it is (11, 0, 1) in the world, while
  // world placement gives (1, 0, 1) with or without a parent. Local placement without a parent is
  // skipped, which leaves (7, 0, 7).
  const Case cases[] = {
      {"world placement, no parent", false, false, {1, 0, 1}},
      {"world placement under a parent", true, false, {1, 0, 1}},
      {"local placement under a parent", true, true, {11, 0, 1}},
      {"local placement without a parent leaves it be", false, true, {7, 0, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoolObjectSettings settings;
    settings.positionToSet = {1, 0, 1};
    settings.setLocalPositionAndRotation = c.local;
    if (c.withParent) settings.parentToSet = parent;
    int calls = 0;
    bool activeWhenCalled = false;
    SceneObject* object = nullptr;
    // The callback reads object by reference. It is null when the lambda is made and is set by the
    // hand-out below, before any frame can activate it.
    settings.actionToCallWhenActivated = [&] {
      ++calls;
      activeWhenCalled = object && object->ActiveSelf();
    };
    object = pools->GetPooledObject("spark", settings);
    ASSERT_NE(object, nullptr);
    object->GetTransform().SetPosition({7, 0, 7});
    StepFrames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(activeWhenCalled);
    EXPECT_EQ(object->Parent() == parent, c.withParent);
    const Vector3 at = object->GetTransform().Position();
    EXPECT_NEAR(at.x, c.expected.x, 1e-5);
    EXPECT_NEAR(at.z, c.expected.z, 1e-5);
    // Its PooledObject got the hand-out's settings.
    ASSERT_NE(object->GetComponent<PooledObject>(), nullptr);
    EXPECT_TRUE(object->GetComponent<PooledObject>()->poolObjectSettings.has_value());
    EXPECT_TRUE(pools->ReturnObjectToPool("spark", object));
    EXPECT_FALSE(object->ActiveSelf());
    // Returning also takes the object away from the holder and puts it under the pool's own
    // parent.
    EXPECT_EQ(object->Parent(), Named("spark").defaultParent.Get());
  }
}

// Steps until the object is inactive again (at most `limit` seconds); the time it took.
double SecondsUntilInactive(engine::Runtime& runtime, SceneObject& object, double limit) {
  // Time moves in whole frames, so the result can be slightly over the true delay. An object that
  // never turns inactive gives at least the limit.
  const double from = runtime.Clock().Time();
  while (object.ActiveSelf() && runtime.Clock().Time() - from < limit) runtime.Step(FrameStep);
  return runtime.Clock().Time() - from;
}

// The template's override replaces the requested time in both directions: a request of 5 is cut to
// 2, a request of 0.5 is stretched to 2, and even a request of 0 leads to a return after 2.
TEST_F(PoolTest, AnObjectGoesBackByItselfAfterItsReturnTimeOrItsTemplatesOverride) {
  struct Case {
    const char* type;
    float requested;
    double expected;  // seconds after activation
  };
  // "timed" carries an override of 2 s that beats whatever the hand-out asks.
  const Case cases[] = {{"spark", 1, 1}, {"timed", 5, 2}, {"timed", 0.5f, 2}, {"timed", 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.requested));
    PoolObjectSettings settings;
    settings.timeBeforeReturningToPool = c.requested;
    SceneObject* object = pools->GetPooledObject(c.type, settings);
    ASSERT_NE(object, nullptr);
    while (!object->ActiveSelf()) StepFrame();
    // The limit of 6 lies above the longest request, so an ignored override would be measured as 5
    // instead of being cut off early.
    const double took = SecondsUntilInactive(runtime, *object, 6);
    EXPECT_NEAR(took, c.expected, 2 * FrameStep);
    EXPECT_TRUE(Named(c.type).ActivePool().empty());
    // Going back means deactivation, not destruction.
    EXPECT_FALSE(object->IsDestroying());
  }
  // Without a return time it stays out.
  SceneObject* kept = pools->GetPooledObject("spark");
  StepFrame();
  // Reaching the limit of three seconds is the expected result here: nothing took the object back.
  EXPECT_GE(SecondsUntilInactive(runtime, *kept, 3), 3);
}

// Guards against a timer that outlives its hand-out. The first hand-out would end after one
// second; the object is returned before that and is out again when the second is over.
TEST_F(PoolTest, AnObjectReturnedEarlyDoesNotGoBackAgainWhileItIsOutOnceMore) {
  PoolObjectSettings timed;
  timed.timeBeforeReturningToPool = 1;
  SceneObject* object = pools->GetPooledObject("spark", timed);
  StepFrame();
  StepFrames(30);
  ASSERT_TRUE(pools->ReturnObjectToPool("spark", object));
  // Out again, with no return time: the first hand-out's return must not take it.
  ASSERT_EQ(pools->GetPooledObject("spark"), object);
  StepFrames(90);
  EXPECT_TRUE(object->ActiveSelf());
  EXPECT_EQ(Named("spark").ActivePool().size(), 1u);
}

TEST_F(PoolTest, ReturningTwiceLogsTheSecondTimeAndChangesNothing) {
  SceneObject* object = pools->GetPooledObject("spark");
  StepFrame();
  ASSERT_TRUE(pools->ReturnObjectToPool("spark", object));
  const size_t idle = Named("spark").IdlePool().size();
  EXPECT_EQ(capture.Count("failed to get objectToReturn!"), 0u);
  // True means that the pool was found, not that the object was taken back. The log line and the
  // unchanged idle count show that the second return did nothing.
  EXPECT_TRUE(pools->ReturnObjectToPool("spark", object));
  EXPECT_EQ(capture.Count("failed to get objectToReturn!"), 1u);
  EXPECT_EQ(Named("spark").IdlePool().size(), idle);
  // A second hand-out gets it once, and a fresh one next.
  SceneObject* first = pools->GetPooledObject("spark");
  // If the object were listed as idle twice, this call would give it to a second user.
  SceneObject* second = pools->GetPooledObject("spark");
  EXPECT_EQ(first, object);
  EXPECT_NE(second, object);
}

// The idle list is used as a stack. After the returns it holds out[0], out[1], out[2]; taking
// starts at the end, drops the two destroyed entries and ends at out[0], which leaves the list
// empty.
TEST_F(PoolTest, DestroyedIdleObjectsAreSkippedAndRemovedWhenTaking) {
  std::vector<SceneObject*> out;
  for (int i = 0; i < 3; ++i) out.push_back(pools->GetPooledObject("spark"));
  StepFrame();
  for (SceneObject* object : out) pools->ReturnObjectToPool("spark", object);
  ASSERT_EQ(Named("spark").IdlePool().size(), 3u);
  // The two taken last (from the end of the idle list) are gone.
  runtime.Destroy(out[2]);
  runtime.Destroy(out[1]);
  StepFrame();
  EXPECT_EQ(pools->GetPooledObject("spark"), out[0]);
  EXPECT_TRUE(Named("spark").IdlePool().empty());
  // Destroyed this very frame counts as gone too.
  pools->ReturnAllObjectsToPools();
  // No frame follows, so the object is only marked as being destroyed. The pool has to look at
  // that mark and make a new object.
  runtime.Destroy(out[0]);
  SceneObject* fresh = pools->GetPooledObject("spark");
  EXPECT_NE(fresh, out[0]);
  EXPECT_NE(fresh, nullptr);
}

// A pool for a template nobody authored is made by the first request and found by its address from
// then on.
TEST_F(PoolTest, TemplatePoolsAreMadeOnFirstUseAndTakeTheirObjectsBack) {
  const engine::AssetRef smoke{"templates/Smoke"};
  EXPECT_EQ(pools->TemplatePool(smoke.address), nullptr);
  PoolObjectSettings settings;
  settings.timeBeforeReturningToPool = 0.5f;
  SceneObject* object = pools->GetPooledObject(smoke, settings);
  ASSERT_NE(object, nullptr);
  PoolManager::TypePoolManager* pool = pools->TemplatePool(smoke.address);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->defaultParent->Name(), "templates/Smoke_Parent");
  // The named pool may not have made its parent yet, so the name is compared only if there is one.
  EXPECT_EQ(Named("spark").defaultParent ? Named("spark").defaultParent->Name() : "spark_Parent",
            "spark_Parent");
  auto* script = object->GetComponent<PooledObject>();
  ASSERT_NE(script, nullptr);
  // The script carries the template reference and leaves the type name empty. This is how a pooled
  // object records which kind of pool it belongs to.
  EXPECT_EQ(script->poolBaseTemplate, smoke);
  EXPECT_TRUE(script->poolTypeString.empty());
  // The forty frames cover the one in which the object appears and the half second after it.
  StepFrames(40);
  EXPECT_FALSE(object->ActiveSelf());
  EXPECT_EQ(pool->IdlePool().size(), 1u);
  EXPECT_EQ(pools->GetPooledObject(smoke, {}), object);
}

// A failed request gives null and a failed return gives false. Both write a line and leave the
// caller to carry on.
TEST_F(PoolTest, MissingPoolsAndTemplatesAreLoggedAndAnswerNone) {
  EXPECT_EQ(pools->GetPooledObject("nothing"), nullptr);
  EXPECT_EQ(capture.Count("Call to non existant type of Pool Manager with string: nothing"), 1u);
  EXPECT_EQ(pools->GetPooledObject(engine::AssetRef{}, {}), nullptr);
  EXPECT_EQ(capture.Count("Call to PoolManager with null prefab!"), 1u);
  EXPECT_EQ(pools->GetNetworkedPooledObject({}, "00000000000000000000000000000fff"), nullptr);
  SceneObject* stray = runtime.CreateObject("Stray");
  EXPECT_FALSE(pools->ReturnObjectToPool("nothing", stray));
  // A named pool does use this template, but no pool was made for the template itself, and the two
  // kinds are not searched for each other.
  EXPECT_FALSE(pools->ReturnObjectToPool(engine::AssetRef{"templates/Spark"}, stray));
  // The networked request and the two failed returns make three. The first request by name has its
  // own wording and does not count.
  EXPECT_EQ(capture.Count("Call to non existant type of Pool Manager!"), 3u);
  // Objects without a network identity are no business of the networked return.
  pools->ReturnNetworkedObjectToPool(stray);
  EXPECT_EQ(capture.Count("Call to non existant type of Pool Manager!"), 3u);
  // Every one of these is a plain information line.
  for (const auto& entry : capture.Entries()) EXPECT_NE(entry.type, engine::LogType::Error) << entry.text;
}

TEST_F(PoolTest, ReturnOrDestroyTakesPooledObjectsBackAndDestroysTheRest) {
  SceneObject* pooled = pools->GetPooledObject("spark");
  // The object must have become active first: one that still waits to appear is not taken back by
  // a return.
  StepFrame();
  SceneObject* plain = runtime.CreateObject("Plain");
  PoolManager::ReturnObjectToPoolOrDestroyIt(pooled);
  PoolManager::ReturnObjectToPoolOrDestroyIt(plain);
  // A null pointer is accepted and ignored.
  PoolManager::ReturnObjectToPoolOrDestroyIt(nullptr);
  EXPECT_FALSE(pooled->IsDestroying());
  EXPECT_FALSE(pooled->ActiveSelf());
  EXPECT_TRUE(plain->IsDestroying());
  // A pooled object whose pool is unknown to the manager goes too.
  SceneObject* orphan = runtime.CreateObject("Orphan");
  // The PooledObject component alone does not save an object. Its pool has to exist, otherwise the
  // object is destroyed and not left lying in the scene.
  orphan->AddComponent<PooledObject>()->poolTypeString = "gone";
  PoolManager::ReturnObjectToPoolOrDestroyIt(orphan);
  EXPECT_TRUE(orphan->IsDestroying());
}

// One object is active and one waits ten seconds to appear, so both lists are filled when
// everything is returned. ReturnAll keeps the objects as idle stock, while ClearAll destroys them.
TEST_F(PoolTest, ReturnAllAndClearAllEmptyTheListsTheirWay) {
  SceneObject* active = pools->GetPooledObject("spark");
  StepFrame();
  PoolObjectSettings later;
  later.appearanceTime = 10;
  SceneObject* waiting = pools->GetPooledObject("spark", later);
  // One that still waits to appear cannot be returned on its own.
  EXPECT_TRUE(pools->ReturnObjectToPool("spark", waiting));
  EXPECT_EQ(capture.Count("failed to get objectToReturn!"), 1u);
  // The single return reports true, yet it only logs and leaves the object in the waiting list.
  EXPECT_EQ(Named("spark").WaitingForActivationPool().size(), 1u);
  pools->ReturnAllObjectsToPools();
  EXPECT_TRUE(Named("spark").ActivePool().empty());
  EXPECT_TRUE(Named("spark").WaitingForActivationPool().empty());
  EXPECT_EQ(Named("spark").IdlePool().size(), 2u);
  EXPECT_FALSE(active->ActiveSelf());
  EXPECT_FALSE(waiting->ActiveSelf());
  // Taking one of the two idle objects again gives ClearAll an entry in the idle list and one in
  // the waiting list; both must end up destroyed.
  pools->GetPooledObject("spark");
  pools->ClearAllPools();
  EXPECT_TRUE(Named("spark").IdlePool().empty());
  EXPECT_TRUE(Named("spark").WaitingForActivationPool().empty());
  EXPECT_TRUE(active->IsDestroying());
  EXPECT_TRUE(waiting->IsDestroying());
}

// Whether a match manager exists decides what a scene load does: with one the pools are emptied
// and then refilled to their authored stock, without one they are only emptied.
TEST_F(PoolTest, AMatchSceneLoadRefillsTheStockASecondLaterAndAMenuLoadEmptiesEveryPool) {
  // Leftovers from before the load go either way.
  engine::Ref<SceneObject> leftover = pools->GetPooledObject("spark");
  StepFrame();
  runtime.CreateObject("Match")->AddComponent<MatchManager>();
  runtime.Scenes().LoadSceneAsync("Room", engine::LoadSceneMode::Additive);
  auto loaded = [&] { return runtime.Scenes().GetSceneByName("Room") != nullptr; };
  while (!loaded()) StepFrame();
  const double at = Now();
  while (Now() - at < 0.95) StepFrame();
  // Just short of one second after the load the old stock is gone and the new one not yet made;
  // the six frames that follow cross the one-second mark.
  EXPECT_TRUE(Named("spark").IdlePool().empty());
  StepFrames(6);
  // The refill makes one more than the authored number. A pool with no authored stock gets
  // nothing, not one.
  EXPECT_EQ(Named("spark").IdlePool().size(), 6u);  // 5 authored, plus one
  EXPECT_EQ(pools->NetworkedPool(kDroneAsset)->IdlePool().size(), 3u);
  EXPECT_TRUE(Named("timed").IdlePool().empty());  // no authored stock
  EXPECT_TRUE(Named("spark").ActivePool().empty());
  EXPECT_FALSE(leftover);
  for (const auto& entry : Named("spark").IdlePool()) EXPECT_FALSE(entry._object->ActiveSelf());

  // A menu: no match manager.
  runtime.Destroy(MatchManager::Instance()->Owner().GetComponent<MatchManager>());
  runtime.Scenes().UnloadSceneAsync("Room");
  StepFrames(2);
  runtime.Scenes().LoadSceneAsync("Room", engine::LoadSceneMode::Additive);
  // The pools were full before this load, so empty lists show that it cleared them; the long wait
  // also gives a delayed refill time to show itself.
  StepFrames(90);
  EXPECT_EQ(MatchManager::Instance(), nullptr);
  EXPECT_TRUE(Named("spark").IdlePool().empty());
  EXPECT_TRUE(pools->NetworkedPool(kDroneAsset)->IdlePool().empty());
}

// The second manager is already marked for destruction when Instantiate returns, so there is no
// frame in which it could take over. The instance is checked again after a step, because its
// removal must not clear the entry of the first.
TEST_F(PoolTest, ASecondManagerRemovesItselfAndTheFirstStaysInCharge) {
  SceneObject* second = runtime.Content().Instantiate("templates/Pools");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->IsDestroying());
  EXPECT_EQ(PoolManager::Instance(), pools);
  StepFrame();
  EXPECT_EQ(PoolManager::Instance(), pools);
  // The first is kept across scene changes.
  EXPECT_EQ(pools->Owner().Scene(), runtime.Scenes().KeptObjectsScene());
}

}  // namespace
}  // namespace tamo::testing
