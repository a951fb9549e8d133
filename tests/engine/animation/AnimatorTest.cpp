/*
 * Drives an Animator through a small four-state controller parsed from JSON, then checks what the
 * parser says about bad controllers. Each fixture test starts with a fresh Runtime and Animator;
 * SetUp installs the controller and a listener that appends event names to `events`. Parameters
 * are set first and take effect at the next Advance, so the tests alternate between setting and
 * advancing. One test advances through the runtime's frame steps instead, to cover the link to
 * game time.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Runtime.h"

using namespace tamo::engine;

namespace {

const char* kCharacter = R"({
  "name": "Character",
  "parameters": [{"name": "RUNNING", "type": "trigger"}, {"name": "HIT", "type": "trigger"},
                 {"name": "Speed", "type": "float"}, {"name": "Dead", "type": "bool"}],
  "default": "IDLE",
  "states": [
    {"name": "IDLE", "duration": 1, "loop": true, "events": [{"time": 0.5, "name": "blink"}]},
    {"name": "RUN", "duration": 0.4, "loop": true, "events": [{"time": 0.1, "name": "step"}, {"time": 0.3, "name": "step"}]},
    {"name": "HIT", "duration": 0.25},
    {"name": "DEAD", "duration": 2}
  ],
  "transitions": [
    {"from": "Any", "to": "DEAD", "conditions": [{"parameter": "Dead", "mode": "if"}]},
    {"from": "IDLE", "to": "RUN", "conditions": [{"parameter": "RUNNING"}]},
    {"from": "Any", "to": "HIT", "conditions": [{"parameter": "HIT"}]},
    {"from": "HIT", "to": "IDLE", "exitTime": 1}
  ]
})";

std::shared_ptr<const AnimatorController> Load(const char* text) {
  std::string error;
  auto controller = ParseAnimatorController(nlohmann::json::parse(text), error);
  EXPECT_TRUE(controller) << error;
  return std::make_shared<const AnimatorController>(std::move(*controller));
}

struct AnimatorTest : ::testing::Test {
  Runtime runtime;
  // Members initialise in declaration order, so `runtime` has to stay above `animator`, whose
  // initialiser uses it.
  Animator* animator = runtime.CreateObject("hero")->AddComponent<Animator>();
  std::vector<std::string> events;
  void SetUp() override {
    animator->SetController(Load(kCharacter));
    animator->AddEventListener([&](const AnimationEvent& e) { events.push_back(e.name); });
  }
};

}  // namespace

TEST_F(AnimatorTest, TriggerMovesStateAndIsConsumed) {
  EXPECT_TRUE(animator->IsInState("IDLE"));
  animator->SetTrigger("RUNNING");
  // Setting a trigger changes no state by itself; it stays readable until an Advance takes the
  // transition that uses it. Reading it by hash shows that names and hashes reach the same
  // parameter.
  EXPECT_TRUE(animator->GetTrigger(Animator::StringToHash("RUNNING")));
  animator->Advance(0.05f);
  EXPECT_TRUE(animator->IsInState("RUN"));
  EXPECT_FALSE(animator->GetTrigger(Animator::StringToHash("RUNNING")));
}

TEST_F(AnimatorTest, ResetTriggerCancelsAPendingTrigger) {
  animator->SetTrigger(Animator::StringToHash("RUNNING"));
  // Set by hash and cleared by name before any Advance, so the IDLE to RUN condition is never seen
  // as met.
  animator->ResetTrigger("RUNNING");
  animator->Advance(0.05f);
  EXPECT_TRUE(animator->IsInState("IDLE"));
}

TEST_F(AnimatorTest, ClipEventsFireOncePerPassAtPlaybackSpeed) {
  animator->SetTrigger("RUNNING");
  animator->Advance(0);  // take the transition
  // The speed changes only after the zero-length step, so RUN begins at phase 0 and the sums below
  // hold.
  animator->SetSpeed(2);
  animator->Advance(0.2f);  // 0.4 s of a 0.4 s loop: both steps
  EXPECT_EQ(events, (std::vector<std::string>{"step", "step"}));
  animator->Advance(0.1f);  // 0.2 s more: the first step of the next pass
  // The second pass is now at 0.2 s, past the step at 0.1 s but short of the one at 0.3 s, so
  // exactly one event is added.
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(AnimatorTest, AStepOfManyPassesReportsTheirEventsOnceAndKeepsThePhase) {
  animator->SetTrigger("RUNNING");
  animator->Advance(0);
  animator->SetSpeed(1e9f);
  animator->Advance(1.f);  // a billion seconds of a 0.4 s loop in one step
  // The step covers 2.5 billion passes, which would be five billion events if all were reported.
  // The bound of 6 leaves room for three passes' worth at two steps each.
  EXPECT_LE(events.size(), 6u);
  EXPECT_GE(animator->NormalizedTime(), 0.f);
  EXPECT_LE(animator->NormalizedTime(), 1.f);
  events.clear();
  animator->SetSpeed(1);
  animator->Advance(0.1f);  // the animator still plays at normal speed afterwards
  EXPECT_TRUE(animator->IsInState("RUN"));
}

TEST_F(AnimatorTest, ExitTimeReturnsAfterTheClipAndBoolsHold) {
  animator->SetTrigger("HIT");
  animator->Advance(0.1f);
  EXPECT_TRUE(animator->IsInState("HIT"));
  animator->Advance(0.2f);  // the hit clip has played out
  // Steps of 0.1 s and 0.2 s pass the clip's 0.25 s end; this short extra step gives the exit
  // transition an Advance of its own after the end.
  animator->Advance(0.01f);
  EXPECT_TRUE(animator->IsInState("IDLE"));
  animator->SetBool("Dead", true);
  animator->Advance(0.01f);
  EXPECT_TRUE(animator->IsInState("DEAD"));
  animator->Advance(0.01f);
  EXPECT_TRUE(animator->IsInState("DEAD"));  // a held bool does not restart the state
  // DEAD lasts 2 s, so two steps of 0.01 s come to at most 0.01 of it. A value above 0 shows the
  // clip moves on although the condition of the transition from Any still holds.
  EXPECT_LT(animator->NormalizedTime(), 0.05f);
  EXPECT_GT(animator->NormalizedTime(), 0.f);
}

TEST_F(AnimatorTest, UpdateFollowsGameTime) {
  runtime.Clock().SetTimeScale(0.5f);
  runtime.StepFrames(3, 0.2);  // three updates of 0.1 s of game time into a 1 s loop
  // IDLE lasts 1 s, so its normalized time equals the game seconds elapsed. Nothing here calls
  // Advance, so the runtime's own update has to.
  EXPECT_NEAR(animator->NormalizedTime(), 0.3f, 1e-4f);
}

TEST_F(AnimatorTest, UnknownParametersAreIgnored) {
  animator->SetTrigger("NOPE");
  // If this write armed the trigger, the next Advance would move IDLE to RUN.
  animator->SetFloat("RUNNING", 3);  // wrong type
  animator->Advance(0.1f);
  EXPECT_TRUE(animator->IsInState("IDLE"));
  EXPECT_EQ(animator->GetFloat("Speed"), 0);
}

TEST(AnimatorControllerTest, BadContentNamesThePath) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Each document has a single fault, so the zero-based JSON path in the message can only point at
  // that one.
  const Case cases[] = {
      {R"({"states": []})", "animator controller: /states: a controller needs at least one state"},
      {R"({"states": [{"name": "A"}]})", "animator controller: /states/0: missing required key 'duration'"},
      {R"({"states": [{"name": "A", "duration": 0}]})",
       "animator controller: /states/0/duration: must be above 0"},
      {R"({"parameters": [{"name": "x", "type": "vector"}], "states": [{"name": "A", "duration": 1}]})",
       "animator controller: /parameters/0/type: unknown value 'vector', expected one of trigger, bool, "
       "float, int"},
      {R"({"states": [{"name": "A", "duration": 1}], "transitions": [{"from": "A", "to": "B"}]})",
       "animator controller: /transitions/0/to: no state named 'B'"},
      {R"({"states": [{"name": "A", "duration": 1}], "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "p"}]}]})",
       "animator controller: /transitions/0/conditions/0/parameter: no parameter named 'p'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseAnimatorController(nlohmann::json::parse(c.json), error)) << c.json;
    // The whole message is compared, so rewording a parser error means changing this table too.
    EXPECT_EQ(error, c.error);
  }
}
