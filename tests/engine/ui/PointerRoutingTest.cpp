/*
 * Checks which object receives a pointer's events and in what order. Recorder components write
 * each handler call under their object's name into one journal owned by the fixture, so a single
 * list shows both the receiver and the order across objects. A test sends pointer calls to the UI
 * system, runs a frame and compares what Take returns. Details such as position or pointer id are
 * read from the event copies each recorder keeps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/PointerEvents.h"
#include "tests/engine/ui/UiFixture.h"

namespace tamo::engine::testing {
namespace {

// Writes every event it gets as "name:event" into a shared journal.
class Recorder : public Behaviour,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public DragHandler,
                 public PointerHoldHandler {
 public:
  // Must be set before the first event arrives, since Note uses it without a null check. Listen
  // does that.
  std::vector<std::string>* journal = nullptr;
  // Copies of this recorder's own events, in order. Take does not clear them, so indexes count
  // from the first event of the test.
  std::vector<PointerEvent> events;

  void OnPointerDown(PointerEvent& e) override { Note("down", e); }
  void OnPointerUp(PointerEvent& e) override { Note("up", e); }
  void OnPointerClick(PointerEvent& e) override { Note("click", e); }
  void OnBeginDrag(PointerEvent& e) override { Note("begin", e); }
  void OnDrag(PointerEvent& e) override { Note("drag", e); }
  void OnEndDrag(PointerEvent& e) override { Note("end", e); }
  void OnPointerHold(PointerEvent& e) override { Note("hold", e); }

 private:
  void Note(const char* what, const PointerEvent& e) {
    journal->push_back(Owner().Name() + ":" + what);
    events.push_back(e);
  }
};

class PointerRoutingTest : public UiTest {
 protected:
  Recorder* Listen(RectTransform* rect) {
    auto* recorder = rect->Owner().AddComponent<Recorder>();
    recorder->journal = &journal;
    return recorder;
  }
  // Hands over the entries and leaves the journal empty, so each check sees only what happened
  // since the previous one.
  std::vector<std::string> Take() { return std::exchange(journal, {}); }
  void Tap(Vector2 at, int id = PointerEvent::Mouse) {
    Ui(runtime).PointerDown(id, at);
    Ui(runtime).PointerUp(id, at);
    Frame();
  }

  std::vector<std::string> journal;
};

using Journal = std::vector<std::string>;

TEST_F(PointerRoutingTest, TheTopmostTargetWinsBySortOrderThenHierarchy) {
  Canvas* low = MakeCanvas("Low", 0);
  Canvas* high = MakeCanvas("High", 5);
  Listen(MakeTarget(low->Owner(), "LowPanel", {0, 0}, {400, 400}));
  Listen(MakeTarget(high->Owner(), "HighPanel", {0, 0}, {200, 200}));
  // First covers 300 to 400 and Second 350 to 450 on both axes, so {375, 375} is inside both and
  // inside LowPanel as well. {300, 100} lies below First and to the right of HighPanel, which
  // leaves only LowPanel.
  RectTransform* first = MakeTarget(high->Owner(), "First", {300, 300}, {100, 100});
  RectTransform* second = MakeTarget(high->Owner(), "Second", {350, 350}, {100, 100});
  Listen(first);
  Listen(second);

  Tap({100, 100});
  EXPECT_EQ(Take(), (Journal{"HighPanel:down", "HighPanel:up", "HighPanel:click"})) << "higher sort order";
  Tap({300, 100});
  EXPECT_EQ(Take(), (Journal{"LowPanel:down", "LowPanel:up", "LowPanel:click"})) << "nothing above it there";
  Tap({375, 375});
  EXPECT_EQ(Take(), (Journal{"Second:down", "Second:up", "Second:click"}))
      << "the later sibling draws on top";
  // Index 0 makes Second the earliest sibling, so it draws behind First and loses the same tap it
  // won before.
  second->Owner().GetTransform().SetSiblingIndex(0);
  Tap({375, 375});
  EXPECT_EQ(Take(), (Journal{"First:down", "First:up", "First:click"}));
  low->sortingLayer = 1;  // a layer above outranks any order
  Tap({100, 100});
  EXPECT_EQ(Take(), (Journal{"LowPanel:down", "LowPanel:up", "LowPanel:click"}));
  Tap({700, 500});
  EXPECT_TRUE(Take().empty()) << "nothing under the pointer";
}

TEST_F(PointerRoutingTest, ANestedCanvasSortsWithItsParentUnlessItOverrides) {
  Canvas* low = MakeCanvas("Low", 0);
  Canvas* high = MakeCanvas("High", 5);
  Listen(MakeTarget(high->Owner(), "HighPanel", {0, 0}, {400, 400}));
  RectTransform* popupRoot = MakeRect(low->Owner(), "Popup", {0, 0}, {400, 400});
  auto* nested = popupRoot->Owner().AddComponent<Canvas>();
  // The number alone has no effect yet: until overrideSorting is set, the popup ranks with the low
  // canvas at 0.
  nested->sortingOrder = 10;
  Listen(MakeTarget(popupRoot->Owner(), "PopupPanel", {0, 0}, {400, 400}));

  Tap({100, 100});
  EXPECT_EQ(Take().back(), "HighPanel:click") << "without override it draws with the low canvas";
  nested->overrideSorting = true;
  Tap({100, 100});
  EXPECT_EQ(Take().back(), "PopupPanel:click") << "overriding, its own order 10 is above 5";
  // The nested canvas is itself still enabled and overriding. Overriding changes its place in the
  // order only, not its dependence on the canvas around it.
  low->SetEnabled(false);
  Tap({100, 100});
  EXPECT_EQ(Take().back(), "HighPanel:click") << "a disabled canvas hides the canvases inside it";
}

TEST_F(PointerRoutingTest, BlockingFlagsDecideWhatPointersHit) {
  Canvas* canvas = MakeCanvas("Canvas");
  Listen(MakeTarget(canvas->Owner(), "Back", {0, 0}, {400, 400}));
  RectTransform* front = MakeTarget(canvas->Owner(), "Front", {0, 0}, {400, 400});
  Listen(front);
  // MakeTarget gives the object an Image, and that image is what pointers hit. The cases switch it
  // off in different ways.
  auto* image = front->Owner().GetComponent<Image>();

  struct Case {
    const char* what;
    std::function<void()> set;
    const char* gets;
  } cases[] = {
      {"front on top", [] {}, "Front:click"},
      {"not a raycast target", [&] { image->raycastTarget = false; }, "Back:click"},
      {"image disabled", [&] { image->enabled = false; }, "Back:click"},
      {"group lets pointers through",
       [&] { front->Owner().AddComponent<CanvasGroup>()->blocksRaycasts = false; }, "Back:click"},
      {"object inactive", [&] { front->Owner().SetActive(false); }, "Back:click"},
      {"canvas disabled", [&] { canvas->SetEnabled(false); }, ""},
  };
  // Each case changes one thing from the same start, with Front covering Back. Everything is put
  // back after the tap, whichever case ran, and the frame lets that settle before the next one.
  for (const Case& c : cases) {
    c.set();
    Tap({200, 200});
    const Journal got = Take();
    // With the canvas disabled nobody is told anything, so the journal is empty and back() must
    // not be called. The empty text stands for no event.
    EXPECT_EQ(got.empty() ? "" : got.back(), c.gets) << c.what;
    image->raycastTarget = true;
    image->enabled = true;
    // Only one case adds a group, so there is often none to remove.
    if (auto* group = front->Owner().GetComponent<CanvasGroup>()) runtime.Destroy(group);
    front->Owner().SetActive(true);
    canvas->SetEnabled(true);
    Frame();
  }
}

TEST_F(PointerRoutingTest, EventsBubbleToTheNearestParentWithAHandler) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* button = MakeTarget(canvas->Owner(), "Button", {0, 0}, {200, 100});
  Listen(button);
  MakeTarget(button->Owner(), "Label", {10, 10}, {100, 50});  // hit first, handles nothing
  // The label covers x 10 to 110 and y 10 to 60, so it is what this tap hits. It has no recorder,
  // and the events go up to its parent.
  Tap({50, 50});
  EXPECT_EQ(Take(), (Journal{"Button:down", "Button:up", "Button:click"}));
}

TEST_F(PointerRoutingTest, ADragOutsideKeepsItsTargetAndClicksNothing) {
  Canvas* canvas = MakeCanvas("Canvas");
  Recorder* button = Listen(MakeTarget(canvas->Owner(), "Button", {0, 0}, {100, 100}));
  Listen(MakeTarget(canvas->Owner(), "Other", {300, 0}, {100, 100}));
  UiSystem& ui = Ui(runtime);
  ui.PointerDown(PointerEvent::Mouse, {50, 50});
  ui.PointerMove(PointerEvent::Mouse, {55, 50});  // within the drag threshold
  // The move before this one covered only 5 and reported nothing. This one passes the threshold
  // and gives both begin and drag, and the next gives drag alone. The release is over Other, so
  // there is an up and an end but no click, and Other itself hears nothing.
  ui.PointerMove(PointerEvent::Mouse, {200, 50});
  ui.PointerMove(PointerEvent::Mouse, {350, 50});
  ui.PointerUp(PointerEvent::Mouse, {350, 50});
  Frame();
  EXPECT_EQ(Take(), (Journal{"Button:down", "Button:begin", "Button:drag", "Button:drag", "Button:up",
                             "Button:end"}));
  // Index 3 is the second drag, after down, begin and the first drag. Its delta runs from the
  // previous move, 350 - 200 = 150, and not from the press. hit is what lies under the pointer
  // now, while pressed stays the object the press began on.
  const PointerEvent& drag = button->events[3];
  EXPECT_EQ(drag.position, (Vector2{350, 50}));
  EXPECT_EQ(drag.delta, (Vector2{150, 0}));
  EXPECT_EQ(drag.pressPosition, (Vector2{50, 50}));
  EXPECT_EQ(drag.hit->Name(), "Other");
  EXPECT_EQ(drag.pressed->Name(), "Button");

  // Out and back in before the release is still a click, as on a phone's button.
  ui.PointerDown(PointerEvent::Mouse, {50, 50});
  ui.PointerMove(PointerEvent::Mouse, {350, 50});
  ui.PointerMove(PointerEvent::Mouse, {60, 60});
  ui.PointerUp(PointerEvent::Mouse, {60, 60});
  Frame();
  // The click comes between up and end, so a click handler runs before the drag is reported as
  // over.
  EXPECT_EQ(Take(), (Journal{"Button:down", "Button:begin", "Button:drag", "Button:drag", "Button:up",
                             "Button:click", "Button:end"}));
}

TEST_F(PointerRoutingTest, FingersAreRoutedEachToTheirOwnTarget) {
  Canvas* canvas = MakeCanvas("Canvas");
  Recorder* stick = Listen(MakeTarget(canvas->Owner(), "Stick", {0, 0}, {400, 600}));
  Recorder* button = Listen(MakeTarget(canvas->Owner(), "Button", {600, 0}, {200, 200}));
  UiSystem& ui = Ui(runtime);
  // The calls of the two fingers are interleaved on purpose of the check: each keeps its own press
  // and drag state, so finger 1 lifting gives a click without ending finger 0's drag.
  ui.PointerDown(0, {100, 100});
  ui.PointerDown(1, {700, 100});
  ui.PointerMove(0, {150, 100});
  ui.PointerUp(1, {700, 100});
  ui.PointerMove(0, {200, 100});
  Frame();
  EXPECT_EQ(Take(), (Journal{"Stick:down", "Button:down", "Stick:begin", "Stick:drag", "Button:up",
                             "Button:click", "Stick:drag"}));
  for (const PointerEvent& e : stick->events) EXPECT_EQ(e.pointerId, 0);
  for (const PointerEvent& e : button->events) EXPECT_EQ(e.pointerId, 1);
  EXPECT_TRUE(ui.IsPointerDown(0));
  EXPECT_FALSE(ui.IsPointerDown(1));

  // A cancelled finger is released where it was, without a click.
  ui.PointerCancel(0);
  Frame();
  EXPECT_EQ(Take(), (Journal{"Stick:up", "Stick:end"}));
  EXPECT_EQ(stick->events.back().position, (Vector2{200, 100}));
}

TEST_F(PointerRoutingTest, AHeldPressIsReportedOnceAfterTheThreshold) {
  Canvas* canvas = MakeCanvas("Canvas");
  Recorder* button = Listen(MakeTarget(canvas->Owner(), "Button", {0, 0}, {100, 100}));
  UiSystem& ui = Ui(runtime);
  // With a threshold of 0.5 s, the first 20 frames reach 0.4 s and report nothing new. The next 10
  // reach 0.6 s and give the hold, and the last 20 reach 1.0 s without a second one.
  ui.holdSeconds = 0.5;
  ui.PointerDown(3, {50, 50});
  runtime.StepFrames(20, 0.02);  // 0.4 s
  EXPECT_EQ(Take(), (Journal{"Button:down"}));
  runtime.StepFrames(10, 0.02);
  runtime.StepFrames(20, 0.02);
  EXPECT_EQ(Take(), (Journal{"Button:hold"}));
  // pressTime is on the unscaled clock: 50 frames of 0.02 s have passed since the press, and the
  // tolerance allows for about one frame either way.
  EXPECT_NEAR(runtime.Clock().UnscaledTime() - button->events.back().pressTime, 1.0, 0.03);
  // Held time is unscaled: a paused game still holds.
  ui.PointerUp(3, {50, 50});
  // The release just before this still gave a click, so a hold does not use up the press. At time
  // scale 0 the 30 frames add 0.6 s of unscaled time, enough for a new hold.
  runtime.Clock().SetTimeScale(0);
  ui.PointerDown(3, {50, 50});
  runtime.StepFrames(30, 0.02);
  EXPECT_EQ(Take(), (Journal{"Button:up", "Button:click", "Button:down", "Button:hold"}));
}

TEST_F(PointerRoutingTest, AHandlerThatDestroysItsObjectEndsThePressCleanly) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* target = MakeTarget(canvas->Owner(), "Popup", {0, 0}, {100, 100});
  Listen(target);
  UiSystem& ui = Ui(runtime);
  ui.PointerDown(0, {50, 50});
  Frame();
  // The target goes away while the finger is still down on it. The move of 30 and the release that
  // follow have no receiver left, so no drag, up or click may appear after the first entry.
  runtime.Destroy(&target->Owner());
  Frame();
  ui.PointerMove(0, {80, 50});
  ui.PointerUp(0, {50, 50});
  Frame();
  EXPECT_EQ(Take(), (Journal{"Popup:down"}));
}

}  // namespace
}  // namespace tamo::engine::testing
