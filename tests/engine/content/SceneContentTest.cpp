/*
 * Checks how scene files become live objects, first by calling the content loader directly and
 * then through the scene manager's asynchronous loads. The direct tests go through Build, which
 * wraps BuildScene in a construction phase and leaves its result in a member. They compare the
 * Room scene with expected values field by field, then run a table of broken scenes that must each
 * name the file and JSON path of the fault and leave no objects behind. The last two tests step
 * the runtime frame by frame to follow a load to success or failure.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "engine/scene/SceneManager.h"
#include "tests/engine/content/ContentFixture.h"

namespace tamo::engine::testing {
namespace {

class SceneContentTest : public ContentTest {
 protected:
  // Builds a scene straight through the scene source, as the scene manager does.
  SceneId Build(const std::string& name, std::string& error) {
    // The scene id must exist first, since BuildScene puts its objects into it. Construction is
    // ended whether or not the build succeeded, so a failed build does not leave the runtime in
    // the construction phase.
    SceneId scene = runtime.Scenes().CreateScene(name);
    runtime.BeginConstruction();
    built = Content().BuildScene(name, scene, error);
    runtime.EndConstruction();
    return scene;
  }
  // Result of the last Build call, kept here because Build itself returns the scene id. Tests
  // check it before they touch any object.
  bool built = false;
};

TEST_F(SceneContentTest, BuildsObjectsPlacementAndEveryFieldKind) {
  std::string error;
  SceneId scene = Build("Room", error);
  ASSERT_TRUE(built) << error;

  // Only objects without a parent count here, so Door and Hinge are not among the three.
  std::vector<SceneObject*> roots = runtime.RootObjects(scene);
  ASSERT_EQ(roots.size(), 3u);
  SceneObject* hall = runtime.FindObjectByName("Hall");
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->Scene(), scene);
  EXPECT_EQ(hall->Tag(), "Room");
  EXPECT_EQ(hall->Layer(), 3);
  EXPECT_EQ(hall->GetTransform().LocalPosition(), (Vector3{1, 2, 3}));
  // Rotations are compared by the angle between them, with a tolerance in place of exact equality,
  // because converting Euler angles to a quaternion rounds.
  EXPECT_LT(Quaternion::Angle(hall->GetTransform().LocalRotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
  EXPECT_EQ(hall->GetTransform().LocalScale(), (Vector3{2, 2, 2}));

  // Children: placement is local to the parent, activity kept as authored.
  Transform* door = hall->GetTransform().Find("Door");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->LocalPosition(), (Vector3{0, 0, 5}));
  // Hall's scale of 2 turns the local offset (0, 0, 5) into (0, 0, 10), which is then rotated by
  // Hall's 90 degrees about Y and added to Hall's position (1, 2, 3).
  EXPECT_EQ(door->Position(), (Vector3{1, 2, 3} + Quaternion::Euler(0, 90, 0) * Vector3{0, 0, 10}));
  Transform* hinge = door->Find("Hinge");
  ASSERT_NE(hinge, nullptr);
  EXPECT_FALSE(hinge->Owner().ActiveSelf());
  EXPECT_EQ(hinge->Owner().Scene(), scene);
  EXPECT_EQ(runtime.FindWithTag("Lamp"), nullptr);  // inactive
  // Hall alone carries this tag; its children do not take it over from their parent.
  EXPECT_EQ(runtime.FindObjectsWithTag("Room").size(), 1u);

  auto* probe = hall->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->count, -7);
  EXPECT_FLOAT_EQ(probe->speed, 2.5f);
  EXPECT_DOUBLE_EQ(probe->precise, 0.125);
  EXPECT_EQ(probe->label, "north");
  EXPECT_EQ(probe->size, (Vector2{1.5f, -2}));
  EXPECT_EQ(probe->offset, (Vector3{4, 5, 6}));
  EXPECT_LT(Quaternion::Angle(probe->turn, Quaternion::Euler(0, 0, 90)), 0.01f);
  EXPECT_NEAR(probe->tint.r, 1, 1e-6);
  EXPECT_NEAR(probe->tint.g, 0, 1e-6);
  // An alpha of 128 out of 255 is about 0.502, so the tolerance of 0.001 still tells it apart from
  // a plain 0.5.
  EXPECT_NEAR(probe->tint.a, 128 / 255.0, 1e-3);
  EXPECT_EQ(probe->glow, (Color{0, 0.5f, 1, 1}));
  EXPECT_EQ(probe->mood, Mood::Angry);
  // References are compared by address: the field has to hold the very Door object found in the
  // tree, not an equal copy. Hall's Probe and Door's Marker also point at each other, so neither
  // could be fully filled in before the other existed.
  EXPECT_EQ(probe->target.Get(), &door->Owner());
  auto* doorMarker = door->Owner().GetComponent<Marker>();
  ASSERT_NE(doorMarker, nullptr);
  EXPECT_EQ(probe->marker.Get(), doorMarker);
  EXPECT_EQ(doorMarker->value, 3);
  EXPECT_EQ(doorMarker->probe.Get(), probe);
  EXPECT_EQ(probe->bullet.address, "templates/Bullet");
  EXPECT_EQ(probe->numbers, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(probe->targets.size(), 3u);
  EXPECT_EQ(probe->targets[0].Get(), hall);
  // An empty entry keeps its place in the list, so the list has three elements and Door stays at
  // index 2.
  EXPECT_FALSE(probe->targets[1]);
  EXPECT_EQ(probe->targets[2].Get(), &door->Owner());
  EXPECT_EQ(probe->moods, (std::vector<Mood>{Mood::Calm, Mood::Angry}));
}

// Uses the values Probe stored during Awake, since looking at the fields now could not show
// whether they were filled before or after the call.
TEST_F(SceneContentTest, AwakeRunsOnceWithFilledFieldsAndWholeTree) {
  std::string error;
  Build("Room", error);
  ASSERT_TRUE(built) << error;
  auto* probe = runtime.FindObjectByName("Hall")->GetComponent<Probe>();
  EXPECT_EQ(probe->awakeCalls, 1);
  EXPECT_FLOAT_EQ(probe->speedInAwake, 2.5f);
  // A -1 here would mean the reference to Door's Marker was still null when Awake ran.
  EXPECT_EQ(probe->markerValueInAwake, 3);  // a field of another object's component
  // Counts direct children only: Door is one, while Hinge sits below Door.
  EXPECT_EQ(probe->childCountInAwake, 1u);
}

TEST_F(SceneContentTest, TemplateInstanceTakesOverridesAndKeepsItsOwnRefs) {
  std::string error;
  Build("Room", error);
  ASSERT_TRUE(built) << error;
  SceneObject* bullet = runtime.FindObjectByName("Bullet A");
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(bullet->Tag(), "Bullet");                                     // from the template
  EXPECT_EQ(bullet->GetTransform().LocalPosition(), (Vector3{9, 0, 0}));  // overridden
  auto* probe = bullet->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_FLOAT_EQ(probe->speed, 42);
  // The override has to be applied before Awake; applying it afterwards would leave the template's
  // own speed in this value even though the field itself reads 42.
  EXPECT_FLOAT_EQ(probe->speedInAwake, 42);
  Transform* trail = bullet->GetTransform().Find("Trail");
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(probe->target.Get(), &trail->Owner());  // the template's own reference
  // The scene's override points into the scene.
  EXPECT_EQ(probe->marker.Get(), runtime.FindObjectByName("Door")->GetComponent<Marker>());
  // The back reference leads to this instance's Probe, so references inside the template were
  // resolved to the new objects.
  EXPECT_EQ(trail->Owner().GetComponent<Marker>()->probe.Get(), probe);
}

TEST_F(SceneContentTest, SceneExistsOnlyForSceneFiles) {
  EXPECT_TRUE(Content().SceneExists("Room"));
  EXPECT_FALSE(Content().SceneExists("Nowhere"));
  // Joined to the scenes folder this name would lead back to the existing Room file, so the false
  // result shows that the name is refused for its form and not for lack of a file.
  EXPECT_FALSE(Content().SceneExists("../scenes/Room"));
  EXPECT_FALSE(Content().SceneExists("/Room"));
}

// One broken scene and the two parts of its message that are checked. The wording between and
// after them is free to change.
struct BadCase {
  const char* scene;
  const char* expected;  // the start of the message: file and JSON path
  const char* reason;    // a piece of the reason
};

class BadSceneTest : public SceneContentTest, public ::testing::WithParamInterface<BadCase> {};

// Runs once for each row of the table below. rfind with position 0 can match only at the start, so
// a result of 0 means the message begins with the expected text.
TEST_P(BadSceneTest, NamesFileAndPathAndBuildsNothing) {
  const BadCase& c = GetParam();
  std::string error;
  Build(c.scene, error);
  EXPECT_FALSE(built);
  EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
  EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  // Holds even when the fault comes late in the file: BadValueType fails in the third object, and
  // the two before it must not remain.
  EXPECT_EQ(runtime.ObjectCount(), 0u);
}

// The paths are JSON pointers with zero-based indices, so /objects/1/components/0/type is the type
// of the second object's first component. When the fault lies inside a template, the message
// starts with the place in the scene that uses it and goes on with the template's own file and
// path, as BadInnerTemplate shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneTest,
    ::testing::Values(
        BadCase{"BadUnknownType", "scenes/BadUnknownType.json: /objects/1/components/0/type: ",
                "unknown component type 'Nope'"},
        BadCase{"BadUnknownField", "scenes/BadUnknownField.json: /objects/0/children/0/components/0/sped: ",
                "unknown field 'sped' of component type 'Probe'"},
        BadCase{"BadValueType", "scenes/BadValueType.json: /objects/2/components/1/speed: ",
                "expected a number, got a string"},
        BadCase{"BadRef",
                "scenes/BadRef.json: /objects/0/components/0/targets/1: ", "no object with id 'ghost'"},
        BadCase{"BadComponentRef", "scenes/BadComponentRef.json: /objects/0/components/0/marker: ",
                "object 'b' has no Marker component"},
        BadCase{"BadJson", "scenes/BadJson.json: bad JSON at line 3, column 3: ", "syntax error"},
        BadCase{"BadDuplicateAssetId", "scenes/BadDuplicateAssetId.json: /objects/1/template: ",
                "templates/DupB.json: /assetId: asset id aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa is also used by "
                "templates/DupA.json"},
        BadCase{"BadAddress",
                "scenes/BadAddress.json: /objects/0/components/0/bullet/asset: ", "bad address '../secret'"},
        BadCase{"BadMissingAsset", "scenes/BadMissingAsset.json: /objects/0/components/0/bullet/asset: ",
                "asset 'templates/Nope' not found"},
        BadCase{"BadMissingName",
                "scenes/BadMissingName.json: /objects/0/children/0: ", "missing required key 'name'"},
        BadCase{"BadRequiredField",
                "scenes/BadRequiredField.json: /objects/0/components/0: ", "missing required field 'value'"},
        BadCase{"BadInnerTemplate", "scenes/BadInnerTemplate.json: /objects/1/template: ",
                "templates/BadInner.json: /root/children/0/components/0/value: expected an integer"},
        BadCase{"BadOverride", "scenes/BadOverride.json: /objects/0/components/0/type: ",
                "the template's root has no 'Marker' component"},
        BadCase{"BadEnum", "scenes/BadEnum.json: /objects/0/components/0/moods/1: ",
                "unknown value 'Sleepy', expected one of Calm, Angry"},
        BadCase{"BadColor", "scenes/BadColor.json: /objects/0/components/0/glow/0: ", "from 0 to 1"},
        BadCase{"BadLoop", "scenes/BadLoop.json: /objects/0/template: ",
                "templates/Loop.json: /root/children/0/template: template 'templates/Loop' contains itself"},
        BadCase{"Missing", "scene 'Missing' not found", ""},
        BadCase{"../scenes/Room", "bad address 'scenes/../scenes/Room'", "'..'"}),
    [](const ::testing::TestParamInfo<BadCase>& param) {
      // gtest accepts only letters, digits and underscores in these names and needs them to be
      // unique, so other characters are dropped: "../scenes/Room" becomes "scenesRoom". A new row
      // must still differ from the rest after this. The cast is needed because isalnum is
      // undefined for negative char values.
      std::string name;
      for (char ch : std::string(param.param.scene))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      return name;
    });

// A load takes two frames: after the first step it stands at half progress with no objects
// visible, and after the second the scene is complete.
TEST_F(SceneContentTest, SceneManagerLoadsSingleAndAdditiveOverFrames) {
  auto first = runtime.Scenes().LoadSceneAsync("Room", LoadSceneMode::Single);
  EXPECT_FALSE(first->IsDone());
  runtime.Step(0.02);
  EXPECT_FALSE(first->IsDone());
  EXPECT_FLOAT_EQ(first->Progress(), 0.5f);
  EXPECT_EQ(runtime.FindObjectByName("Hall"), nullptr);
  runtime.Step(0.02);
  ASSERT_TRUE(first->IsDone());
  EXPECT_FALSE(first->Failed()) << first->Error();
  EXPECT_EQ(runtime.Scenes().ActiveSceneName(), "Room");
  EXPECT_EQ(runtime.Scenes().SceneCount(), 1);
  SceneObject* hall = runtime.FindObjectByName("Hall");
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->Scene(), runtime.Scenes().ActiveScene());
  EXPECT_EQ(hall->GetComponent<Probe>()->awakeCalls, 1);

  // An additive load keeps what is there, so Room and its Hall must still be found once Arena is
  // in.
  auto second = runtime.Scenes().LoadSceneAsync("Arena", LoadSceneMode::Additive);
  runtime.StepFrames(2, 0.02);
  ASSERT_TRUE(second->IsDone());
  EXPECT_FALSE(second->Failed()) << second->Error();
  EXPECT_NE(runtime.Scenes().GetSceneByName("Room"), nullptr);
  const Scene* arena = runtime.Scenes().GetSceneByName("Arena");
  ASSERT_NE(arena, nullptr);
  ASSERT_NE(runtime.FindObjectByName("Arena Floor"), nullptr);
  EXPECT_EQ(runtime.FindObjectByName("Arena Floor")->Scene(), arena->id);
  EXPECT_NE(runtime.FindObjectByName("Hall"), nullptr);

  // Loads Arena while another Arena is already open. Single mode has to remove that earlier copy
  // as well as Room.
  auto third = runtime.Scenes().LoadSceneAsync("Arena", LoadSceneMode::Single);
  runtime.StepFrames(2, 0.02);
  ASSERT_TRUE(third->IsDone());
  EXPECT_EQ(runtime.Scenes().GetSceneByName("Room"), nullptr);
  EXPECT_EQ(runtime.Scenes().SceneCount(), 1);
  EXPECT_EQ(runtime.FindObjectByName("Hall"), nullptr);
  // One Marker is left, from the new Arena; a second would mean that objects of the earlier Arena
  // or of Room had survived.
  EXPECT_EQ(runtime.FindObjectsOfType<Marker>().size(), 1u);
}

// A failed load still reaches the done state, so code that waits must check Failed() as well as
// IsDone(). The error is both kept on the operation and logged, and it is logged once although the
// load spans two frames.
TEST_F(SceneContentTest, SceneManagerReportsBadSceneAndKeepsNothing) {
  auto op = runtime.Scenes().LoadSceneAsync("BadValueType", LoadSceneMode::Single);
  runtime.StepFrames(2, 0.02);
  ASSERT_TRUE(op->IsDone());
  EXPECT_TRUE(op->Failed());
  EXPECT_NE(op->Error().find("scenes/BadValueType.json: /objects/2/components/1/speed"), std::string::npos);
  EXPECT_EQ(log.Count("scenes/BadValueType.json: /objects/2/components/1/speed"), 1u);
  EXPECT_EQ(runtime.FindObjectByName("Fine"), nullptr);
  EXPECT_EQ(runtime.ObjectCount(), 0u);
}

}  // namespace
}  // namespace tamo::engine::testing
