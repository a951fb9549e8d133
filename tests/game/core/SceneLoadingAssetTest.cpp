// Loading single assets by name (TamoAddressable) and finding room roots (SceneRootMove).
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentTemplate.h"
#include "game/core/SceneRootMove.h"
#include "game/core/TamoAddressable.h"
#include "tests/game/core/SceneLoadingTestSupport.h"

namespace tamo {
namespace {

using ::testing::HasSubstr;

// A component that embeds addressables the way effect and reticle components do.
class AssetUser : public engine::Behaviour {
 public:
  TamoAddressable byAddress;
  TamoAddressable byReference;
  TamoAddressable unset;
  TamoAddressable emptyText;
};

// Registers AssetUser by name with its four fields, so scene files can author the component. This
// happens in the constructor, before a test body loads a scene.
class TamoAddressableTest : public testing::SceneLoadingTest {
 protected:
  TamoAddressableTest() {
    runtime.Content()
        .Types()
        .Register<AssetUser>("AssetUser")
        .Field("byAddress", &AssetUser::byAddress)
        .Field("byReference", &AssetUser::byReference)
        .Field("unset", &AssetUser::unset)
        .Field("emptyText", &AssetUser::emptyText);
  }

  // Loads it and records every callback.
  void Load(TamoAddressable& asset) {
    // The callback has to be in place before the load completes: a load that finishes without one
    // leaves isLoaded false. It is cleared after being called, so each use of this helper sets it
    // anew.
    asset.onLoad = [this](const TamoAddressable::Asset& loaded) { calls.push_back(loaded); };
    asset.LoadAsset();
  }
  std::vector<TamoAddressable::Asset> calls;
};

// Nothing arrives inside LoadAsset itself, so the list is checked once before stepping and again
// after five frames. The name, by contrast, is set by the call.
TEST_F(TamoAddressableTest, LoadsByAddressAndCallsBackOnce) {
  TamoAddressable asset("records/settings");
  Load(asset);
  EXPECT_EQ(asset.assetName, "records/settings");
  EXPECT_TRUE(calls.empty()) << "completion comes in a later frame";
  StepFrames(5);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_NE(calls[0], nullptr);
  ASSERT_NE(calls[0]->Record(), nullptr);
  EXPECT_EQ(calls[0]->Record()->at("volume"), 0.5);
  EXPECT_EQ(asset.LoadedAsset(), calls[0]);
  EXPECT_TRUE(asset.isLoaded);
  EXPECT_FALSE(asset.onLoad) << "the callback is cleared once called";
}

// Both sources are set here, and assetName already shows the reference's "templates/Prop" right
// after the call. The loaded kind then proves that the template was fetched and not the settings
// record.
TEST_F(TamoAddressableTest, ReferenceWinsOverAddress) {
  TamoAddressable asset("records/settings");
  asset.SetAssetReference({"templates/Prop"});
  Load(asset);
  EXPECT_EQ(asset.assetName, "templates/Prop");
  StepFrames(5);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_NE(calls[0], nullptr);
  ASSERT_NE(calls[0]->Template(), nullptr);
  EXPECT_EQ(calls[0]->Kind(), engine::AssetKind::Template);
}

// One row of the failure test. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct FailedAsset {
  const char* name;
  const char* address;
  const char* reason;  // what the one error line gives after the asset's name
};

// Deriving from the plain fixture gives each row its own runtime and log capture, so an error
// counted in one row cannot come from another.
class TamoAddressableFailureTest : public TamoAddressableTest,
                                   public ::testing::WithParamInterface<FailedAsset> {};

// One failure, one error line: the record's, naming the asset and the loader's reason.
TEST_P(TamoAddressableFailureTest, IsLoggedOnceAndStillCallsBackWithNothing) {
  TamoAddressable asset(GetParam().address);
  Load(asset);
  StepFrames(5);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], nullptr);
  EXPECT_EQ(asset.LoadedAsset(), nullptr);
  // isLoaded means here that the load has finished and called back, not that there is an asset.
  // Code that relies on it must still check LoadedAsset for null.
  EXPECT_TRUE(asset.isLoaded);
  EXPECT_EQ(capture.Count(engine::LogType::Error), 1u);
  // The total count of one and the match count of one together prove that this is the sole error.
  // For the first row the line reads: Asset records/missing not loaded: asset 'records/missing'
  // not found.
  EXPECT_EQ(
      ErrorsContaining("Asset " + std::string(GetParam().address) + " not loaded: " + GetParam().reason), 1u);
}

// The rows fail for different reasons: no such asset, a file that does not parse, and an address
// that is refused because it climbs out with "..".
INSTANTIATE_TEST_SUITE_P(
    Cases, TamoAddressableFailureTest,
    ::testing::Values(FailedAsset{"Missing", "records/missing", "asset 'records/missing' not found"},
                      FailedAsset{"BadJson", "records/broken", "records/broken.json: bad JSON"},
                      FailedAsset{"BadAddress", "../records/settings", "bad address '../records/settings'"}),
    [](const ::testing::TestParamInfo<FailedAsset>& param) { return std::string(param.param.name); });

TEST_F(TamoAddressableTest, NeitherAddressNorReferenceLoadsNothing) {
  TamoAddressable asset;
  Load(asset);
  // Checked before any frame runs, which shows that no request was even queued, rather than one
  // that was queued and then ended quietly.
  EXPECT_EQ(runtime.Assets().PendingCount(), 0u);
  StepFrames(5);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(asset.isLoaded);
  EXPECT_TRUE(asset.onLoad) << "the callback waits for a load that is never made";
}

// isLoaded goes with the callback, not with the asset: without onLoad the asset arrives and the
// flag stays false. Poll LoadedAsset when no callback is set.
TEST_F(TamoAddressableTest, WithoutCallbackTheAssetIsKeptButNotMarkedLoaded) {
  TamoAddressable asset("records/settings");
  asset.LoadAsset();
  StepFrames(5);
  ASSERT_NE(asset.LoadedAsset(), nullptr);
  EXPECT_NE(asset.LoadedAsset()->Record(), nullptr);
  EXPECT_FALSE(asset.isLoaded);
}

TEST_F(TamoAddressableTest, RecordGoneBeforeCompletionIsNotCalled) {
  bool called = false;
  {
    // Held by pointer in its own block so that the record dies while its load is still pending.
    // The frames stepped afterwards would complete that load, and the completion must not touch
    // the destroyed record or its callback.
    auto asset = std::make_unique<TamoAddressable>("records/settings");
    asset->onLoad = [&called](const TamoAddressable::Asset&) { called = true; };
    asset->LoadAsset();
  }
  StepFrames(5);
  EXPECT_FALSE(called);
}

// An authored field fills either the address or the reference and leaves the other empty. A field
// left unset reads as an empty address instead of failing the scene.
TEST_F(TamoAddressableTest, AuthoredAddressesAndReferences) {
  LoadDirectly("Addressables");
  auto* user = runtime.FindObjectOfType<AssetUser>();
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->byAddress.AssetAddress(), "records/settings");
  EXPECT_FALSE(user->byAddress.AssetReference().IsSet());
  EXPECT_EQ(user->byReference.AssetReference().address, "templates/Prop");
  EXPECT_TRUE(user->byReference.AssetAddress().empty());
  EXPECT_TRUE(user->unset.AssetAddress().empty());
  EXPECT_TRUE(user->emptyText.AssetAddress().empty());

  // An authored reference goes through the same load path as one set in code.
  Load(user->byReference);
  StepFrames(5);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0], nullptr);
}

// Bad values are found while the scene is being loaded, not at a later LoadAsset. The operation
// still reaches IsDone, so its Error text is what tells failure from success.
TEST_F(TamoAddressableTest, BadAuthoredValuesAreContentErrors) {
  struct Case {
    const char* scene;
    const char* message;
  };
  const Case cases[] = {
      {"BadAddressableMissing", "templates/Nothing"},
      {"BadAddressableKind", "expected an address"},
      {"BadAddressableText", "bad address '../secrets'"},
  };
  for (const Case& c : cases) {
    capture.Clear();
    auto operation = runtime.Scenes().LoadSceneAsync(c.scene, engine::LoadSceneMode::Additive);
    ASSERT_TRUE(StepUntil([&] { return operation->IsDone(); }));
    EXPECT_THAT(operation->Error(), HasSubstr(c.message)) << c.scene;
    // The message must also name the scene file, for example scenes/BadAddressableKind.json, so
    // that an author can find the bad value.
    EXPECT_THAT(operation->Error(), HasSubstr(std::string("scenes/") + c.scene + ".json")) << c.scene;
    EXPECT_EQ(runtime.FindObjectOfType<AssetUser>(), nullptr) << c.scene << ": bad content builds nothing";
  }
}

class SceneRootMoveTest : public testing::SceneLoadingTest {};

// Lookup and list differ: GetInstance finds live markers only, while the list never drops an entry
// in this test. It holds 2 after both rooms load, still 2 once RoomA is unloaded, and 3 after
// RoomA is loaded again, with the new marker last. Code that walks the list must expect dead
// references in it.
TEST_F(SceneRootMoveTest, FindsTheLiveMarkerOfEachRoom) {
  LoadDirectly("RoomA");
  LoadDirectly("RoomB");
  SceneRootMove* a = SceneRootMove::GetInstance("RoomA");
  SceneRootMove* b = SceneRootMove::GetInstance("RoomB");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->sceneName, "RoomA");
  EXPECT_FLOAT_EQ(a->GetTransform().Position().x, 10);
  EXPECT_FLOAT_EQ(b->GetTransform().Position().x, 20);
  EXPECT_EQ(SceneRootMove::GetInstance("RoomC"), nullptr);
  EXPECT_EQ(SceneRootMove::instances(runtime).size(), 2u);

  runtime.Scenes().UnloadSceneAsync("RoomA");
  StepFrame();
  EXPECT_EQ(SceneRootMove::GetInstance("RoomA"), nullptr) << "a marker of an unloaded room is not found";
  EXPECT_EQ(SceneRootMove::instances(runtime).size(), 2u) << "the list keeps every marker made";

  LoadDirectly("RoomA");
  SceneRootMove* again = SceneRootMove::GetInstance("RoomA");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(SceneRootMove::instances(runtime).size(), 3u);
  EXPECT_EQ(SceneRootMove::instances(runtime).back().Get(), again);
}

TEST_F(SceneRootMoveTest, FirstMarkerOfASceneWins) {
  LoadDirectly("TwoMarkers");
  SceneRootMove* found = SceneRootMove::GetInstance("TwoMarkers");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Owner().Name(), "First Marker");

  // No frame is stepped between Destroy and the lookup, so the object is only marked for removal.
  // GetInstance must pass over it already at that point.
  runtime.Destroy(&found->Owner());
  EXPECT_EQ(SceneRootMove::GetInstance("TwoMarkers")->Owner().Name(), "Second Marker")
      << "a marker being destroyed is passed over";
}

// There is no authored sceneName here; the marker takes it from the scene its object was created
// in. The name is set and the marker can be found as soon as AddComponent returns, without a
// frame.
TEST_F(SceneRootMoveTest, MarkerMadeInCodeTakesItsScenesName) {
  engine::SceneId cellar = runtime.Scenes().CreateScene("Cellar");
  auto* marker = runtime.CreateObjectInScene("Cellar Root", cellar)->AddComponent<SceneRootMove>();
  EXPECT_EQ(marker->sceneName, "Cellar");
  EXPECT_EQ(SceneRootMove::GetInstance("Cellar"), marker);
}

}  // namespace
}  // namespace tamo
