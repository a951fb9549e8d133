/*
 * Checks when and how asynchronous asset requests complete. A request is queued, read at the end
 * of a frame and completed with its callback in a later one, so callers can rely on the callback
 * not running inside LoadAsync. The tests step the runtime frame by frame and look at the request
 * between steps. Failures take the same route as successes, and an owner object can be given whose
 * destruction silences the callback.
 */
#include <gtest/gtest.h>

#include "engine/content/AssetLoader.h"
#include "tests/engine/content/ContentFixture.h"

namespace tamo::engine::testing {
namespace {

using AssetLoaderTest = ContentTest;

// Asks for an asset from inside a frame, as game code does.
class Requester : public Behaviour {
 public:
  std::string address;
  std::shared_ptr<AssetRequest> request;
  std::uint64_t requestFrame = 0;
  std::uint64_t doneFrame = 0;
  int calls = 0;
  void Update() override {
    // The stored request doubles as the "already asked" flag, so later updates do not load again.
    if (request) return;
    requestFrame = runtime().Clock().FrameCount();
    // The callback captures this component and no owner is passed, so the component has to live
    // until the request completes.
    request = runtime().Assets().LoadAsync(address, [this](const AssetRequest&) {
      ++calls;
      doneFrame = runtime().Clock().FrameCount();
    });
  }
};

TEST_F(AssetLoaderTest, CompletesInALaterFrameNeverInsideTheRequest) {
  auto* requester = runtime.CreateObject("Requester")->AddComponent<Requester>();
  requester->address = "templates/Bullet";
  runtime.Step(0.02);  // Update asks; this frame's end step only reads
  ASSERT_NE(requester->request, nullptr);
  EXPECT_FALSE(requester->request->IsDone());
  // Half way means the file has been read but the request is not yet completed.
  EXPECT_FLOAT_EQ(requester->request->Progress(), 0.5f);
  EXPECT_EQ(requester->calls, 0);
  runtime.Step(0.02);
  ASSERT_TRUE(requester->request->IsDone());
  EXPECT_EQ(requester->calls, 1);
  EXPECT_GT(requester->doneFrame, requester->requestFrame);
  EXPECT_FALSE(requester->request->Failed());
  EXPECT_EQ(requester->request->Kind(), AssetKind::Template);
  ASSERT_NE(requester->request->Template(), nullptr);
  EXPECT_EQ(requester->request->Template()->assetId, "0123456789abcdef0123456789abcdef");
  // Further frames must not run the callback again.
  runtime.StepFrames(3, 0.02);
  EXPECT_EQ(requester->calls, 1);
}

TEST_F(AssetLoaderTest, LoadsRecordsAndRawFiles) {
  // Holds plain pointers to the requests; `record` and `sound` keep them alive while they are
  // compared.
  std::vector<const AssetRequest*> done;
  auto record =
      runtime.Assets().LoadAsync("records/skills", [&](const AssetRequest& r) { done.push_back(&r); });
  auto sound = runtime.Assets().LoadAsync(AssetRef{"sounds/beep.raw"},
                                          [&](const AssetRequest& r) { done.push_back(&r); });
  EXPECT_TRUE(done.empty());
  runtime.Step(0.02);
  EXPECT_TRUE(done.empty());
  // Requests made outside a frame take two steps: the first reads, the second completes.
  runtime.Step(0.02);
  ASSERT_EQ(done.size(), 2u);
  // Callbacks run in the order the requests were made.
  EXPECT_EQ(done[0], record.get());
  EXPECT_EQ(record->Kind(), AssetKind::Record);
  ASSERT_NE(record->Record(), nullptr);
  EXPECT_EQ((*record->Record())["skills"][0]["name"], "Damage");
  // A file that is neither a template nor a record arrives as its raw bytes.
  EXPECT_EQ(sound->Kind(), AssetKind::Bytes);
  EXPECT_EQ(std::string(sound->Bytes().begin(), sound->Bytes().end()), "BEEP");
  EXPECT_EQ(runtime.Assets().PendingCount(), 0u);
}

struct FailedLoad {
  const char* address;
  const char* error;
};

class FailedLoadTest : public ContentTest, public ::testing::WithParamInterface<FailedLoad> {};

TEST_P(FailedLoadTest, CompletesAsFailedWithTheMessageLoggedOnce) {
  int calls = 0;
  std::string seen;
  auto request = runtime.Assets().LoadAsync(GetParam().address, [&](const AssetRequest& r) {
    ++calls;
    seen = r.Error();
  });
  // Even an address that can be refused at once reports nothing yet: the error and its log entry
  // come with completion, so callers have one path to handle.
  EXPECT_FALSE(request->IsDone());
  EXPECT_EQ(log.Count(LogType::Error), 0u);
  runtime.StepFrames(2, 0.02);
  ASSERT_TRUE(request->IsDone());
  EXPECT_TRUE(request->Failed());
  EXPECT_EQ(calls, 1);
  // Searching backwards from position 0 is a "starts with" test, so the table can give just the
  // beginning of a message and leave out details such as the JSON parser's own text.
  EXPECT_EQ(seen.rfind(GetParam().error, 0), 0u) << seen;
  EXPECT_EQ(request->Kind(), AssetKind::None);
  EXPECT_EQ(log.Count(LogType::Error), 1u);
  EXPECT_EQ(log.Count(GetParam().error), 1u);
}

// The cases fall into three kinds: a well-formed address with no file, addresses refused for their
// form (a parent folder, a leading slash, an empty part, a forbidden character, nothing at all),
// and files that are found but whose content is bad.
INSTANTIATE_TEST_SUITE_P(Cases, FailedLoadTest,
                         ::testing::Values(FailedLoad{"sounds/none.wav", "asset 'sounds/none.wav' not found"},
                                           FailedLoad{"../content/records/skills", "bad address '../content"},
                                           FailedLoad{"/etc/passwd", "bad address '/etc/passwd'"},
                                           FailedLoad{"records//skills", "bad address 'records//skills'"},
                                           FailedLoad{"records/skills;rm", "bad address 'records/skills;rm'"},
                                           FailedLoad{"", "bad address ''"},
                                           FailedLoad{"records/broken", "records/broken.json: bad JSON"},
                                           FailedLoad{"templates/BadInner",
                                                      "templates/BadInner.json: /root"}));

TEST_F(AssetLoaderTest, SkipsTheCallbackOfAnOwnerThatIsGone) {
  SceneObject* gone = runtime.CreateObject("Gone");
  SceneObject* kept = runtime.CreateObject("Kept");
  int goneCalls = 0, keptCalls = 0;
  auto first = runtime.Assets().LoadAsync(
      "records/skills", [&](const AssetRequest&) { ++goneCalls; }, gone);
  auto second = runtime.Assets().LoadAsync(
      "records/skills", [&](const AssetRequest&) { ++keptCalls; }, kept);
  // Destroying the owner drops only its callback. The request itself still completes, and the
  // second request for the same address is unaffected.
  runtime.Destroy(gone);
  runtime.StepFrames(2, 0.02);
  EXPECT_TRUE(first->IsDone());
  EXPECT_TRUE(second->IsDone());
  EXPECT_EQ(goneCalls, 0);
  EXPECT_EQ(keptCalls, 1);
}

TEST_F(AssetLoaderTest, RequestsMadeByCallbacksWaitForLaterFrames) {
  std::shared_ptr<AssetRequest> inner;
  int innerCalls = 0;
  auto outer = runtime.Assets().LoadAsync("records/skills", [&](const AssetRequest&) {
    // `inner` is captured by reference and filled in only when the outer request completes, in the
    // second frame.
    inner = runtime.Assets().LoadAsync("records/skills", [&](const AssetRequest&) { ++innerCalls; });
  });
  runtime.StepFrames(2, 0.02);
  ASSERT_NE(inner, nullptr);
  EXPECT_FALSE(inner->IsDone());
  // The third frame still leaves the inner request open and the fourth completes it. That is one
  // frame more than a request made in Update needs, since this one was made while requests were
  // being completed.
  runtime.Step(0.02);
  EXPECT_FALSE(inner->IsDone());
  runtime.Step(0.02);
  EXPECT_TRUE(inner->IsDone());
  EXPECT_EQ(innerCalls, 1);
}

}  // namespace
}  // namespace tamo::engine::testing
