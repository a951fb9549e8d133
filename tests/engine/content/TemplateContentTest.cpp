/*
 * Checks the loader's templates and raw JSON records: caching, lookup by asset id, instantiation
 * and error reports. Loading a template yields a cached plan and creates no objects; Instantiate
 * then builds a separate tree from it on each call. Failures return null, and the tests read the
 * reason from LastError() or from the captured log. Since gtest creates a new fixture per test,
 * each one starts with an empty cache and log of its own.
 */
#include <gtest/gtest.h>

#include "tests/engine/content/ContentFixture.h"

namespace tamo::engine::testing {
namespace {

using TemplateContentTest = ContentTest;

TEST_F(TemplateContentTest, LoadsOnceAndCaches) {
  const ContentTemplate* bullet = Content().LoadTemplate("templates/Bullet");
  ASSERT_NE(bullet, nullptr) << Content().LastError();
  EXPECT_EQ(bullet->address, "templates/Bullet");
  EXPECT_EQ(bullet->assetId, "0123456789abcdef0123456789abcdef");
  // The bullet root and its Trail child.
  EXPECT_EQ(bullet->plan.objects.size(), 2u);
  // The same pointer comes back, so callers may compare templates by address, and the second call
  // does not make another plan.
  EXPECT_EQ(Content().LoadTemplate("templates/Bullet"), bullet);
  EXPECT_EQ(runtime.ObjectCount(), 0u);  // loading builds nothing
}

TEST_F(TemplateContentTest, InstancesAreIndependentTreesWithTheirOwnRefs) {
  SceneObject* parent = runtime.CreateObject("Gun");
  parent->GetTransform().SetPosition({10, 0, 0});
  SceneObject* a = Content().Instantiate("templates/Bullet", parent);
  // Given a position and rotation, the instance uses those instead of the template's placement;
  // the call above passes only a parent and keeps it.
  SceneObject* b =
      Content().Instantiate("templates/Bullet", nullptr, Vector3{0, 0, 7}, Quaternion::Euler(0, 180, 0));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(a, b);
  // Gun plus two instances of two objects each.
  EXPECT_EQ(runtime.ObjectCount(), 5u);

  EXPECT_EQ(a->Parent(), parent);
  // Local to Gun: the parent's own position of (10, 0, 0) does not show up here.
  EXPECT_EQ(a->GetTransform().LocalPosition(), (Vector3{0, 1, 0}));  // the template's own placement
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(b->GetTransform().Position(), (Vector3{0, 0, 7}));
  EXPECT_LT(Quaternion::Angle(b->GetTransform().Rotation(), Quaternion::Euler(0, 180, 0)), 0.01f);

  // The same checks run on both trees, each against its own Trail. If references were shared
  // between instances, one of the two passes would find the other tree's objects.
  for (SceneObject* root : {a, b}) {
    auto* probe = root->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    SceneObject& trail = root->GetTransform().GetChild(0)->Owner();
    EXPECT_EQ(probe->target.Get(), &trail);
    EXPECT_EQ(probe->marker.Get(), trail.GetComponent<Marker>());
    EXPECT_EQ(trail.GetComponent<Marker>()->probe.Get(), probe);
    EXPECT_EQ(probe->awakeCalls, 1);
    EXPECT_EQ(probe->markerValueInAwake, 1);
    EXPECT_EQ(probe->childCountInAwake, 1u);
  }
  // Changing one instance must not reach the other through the shared plan, so b keeps the
  // template's speed of 10.
  a->GetComponent<Probe>()->speed = 99;
  EXPECT_FLOAT_EQ(b->GetComponent<Probe>()->speed, 10);

  runtime.Destroy(a);
  runtime.Step(0.02);
  // Destroying a removes its Trail too, which takes the count from 5 to 3: Gun, b and b's Trail.
  // The next line then follows a reference inside b to show it is still intact.
  EXPECT_EQ(runtime.ObjectCount(), 3u);
  EXPECT_EQ(b->GetComponent<Probe>()->target->Name(), "Trail");
}

TEST_F(TemplateContentTest, FindsTemplatesByAssetId) {
  // The id is stored in lower case, so finding it by this mixed-case spelling shows that letter
  // case is ignored.
  const ContentTemplate* bullet = Content().FindTemplateByAssetId("0123456789ABCDEF0123456789abcdef");
  ASSERT_NE(bullet, nullptr) << Content().LastError();
  EXPECT_EQ(bullet->address, "templates/Bullet");
  EXPECT_EQ(bullet, Content().LoadTemplate("templates/Bullet"));

  // Both lookups return null but are logged differently: the first id is well formed and belongs
  // to no template, the second is not an asset id at all.
  EXPECT_EQ(Content().FindTemplateByAssetId("ffffffffffffffffffffffffffffffff"), nullptr);
  EXPECT_EQ(log.Count("no template with asset id ffffffffffffffffffffffffffffffff"), 1u);
  EXPECT_EQ(Content().FindTemplateByAssetId("../../etc"), nullptr);
  EXPECT_EQ(log.Count("bad asset id '../../etc'"), 1u);
}

TEST_F(TemplateContentTest, DuplicateAssetIdsAreReportedAndNeitherTemplateLoads) {
  EXPECT_EQ(Content().FindTemplateByAssetId("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), nullptr);
  EXPECT_EQ(log.Count("is used by several templates: templates/DupA.json, templates/DupB.json"), 1u);
  // Loading by address fails as well, although the address is unambiguous, so neither file wins by
  // being loaded first. The message names the other file of the pair.
  EXPECT_EQ(Content().LoadTemplate("templates/DupA"), nullptr);
  EXPECT_EQ(
      log.Count("templates/DupA.json: /assetId: asset id aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa is also used by "
                "templates/DupB.json"),
      1u);
}

struct BadInstantiate {
  const char* address;
  const char* error;
};

class BadInstantiateTest : public ContentTest, public ::testing::WithParamInterface<BadInstantiate> {};

// The expected text must begin LastError() and appear in one log entry. The count by
// LogType::Error then rules out a second error with different wording.
TEST_P(BadInstantiateTest, ReturnsNullLogsAndBuildsNothing) {
  EXPECT_EQ(Content().Instantiate(GetParam().address), nullptr);
  EXPECT_EQ(Content().LastError().rfind(GetParam().error, 0), 0u) << Content().LastError();
  EXPECT_EQ(log.Count(GetParam().error), 1u);
  EXPECT_EQ(log.Count(LogType::Error), 1u);
  EXPECT_EQ(runtime.ObjectCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInstantiateTest,
    ::testing::Values(BadInstantiate{"templates/BadInner",
                                     "templates/BadInner.json: /root/children/0/components/0/value: "
                                     "expected an integer"},
                      BadInstantiate{"templates/Missing", "template 'templates/Missing' not found"},
                      BadInstantiate{"templates/../scenes/Room", "bad address 'templates/../scenes/Room'"},
                      BadInstantiate{"/etc/passwd", "bad address '/etc/passwd': absolute paths"},
                      BadInstantiate{"templates/Loop",
                                     "templates/Loop.json: /root/children/0/template: template "
                                     "'templates/Loop' contains itself"}));

TEST_F(TemplateContentTest, UnregisteredTypesAreNotGuessed) {
  // A second runtime on the same content, but without the call to RegisterTestTypes that the
  // fixture makes for its own.
  Runtime bare(Config());
  LogCapture bareLog(bare.Log());
  EXPECT_EQ(bare.Content().Instantiate("templates/Bullet"), nullptr);
  EXPECT_EQ(bareLog.Count("templates/Bullet.json: /root/components/0/type: unknown component type 'Probe'"),
            1u);
  // The other runtime's registry is its own.
  EXPECT_NE(Content().Instantiate("templates/Bullet"), nullptr);
}

TEST_F(TemplateContentTest, RecordsAreParsedOnceAndErrorsNamed) {
  const nlohmann::json* skills = Content().LoadRecord("records/skills");
  // The check has to come before the lookup: the pointer would be dereferenced while null, and
  // operator[] on a const json object requires the key to exist.
  ASSERT_NE(skills, nullptr) << Content().LastError();
  EXPECT_EQ((*skills)["skills"][1]["name"], "Speed");
  // An equal pointer shows that the parsed document is kept and handed out again.
  EXPECT_EQ(Content().LoadRecord("records/skills"), skills);

  EXPECT_EQ(Content().LoadRecord("records/broken"), nullptr);
  EXPECT_EQ(log.Count("records/broken.json: bad JSON at line 2, column 27: "), 1u) << Content().LastError();
  EXPECT_EQ(Content().LoadRecord("records/none"), nullptr);
  EXPECT_EQ(log.Count("record 'records/none' not found"), 1u);
}

}  // namespace
}  // namespace tamo::engine::testing
