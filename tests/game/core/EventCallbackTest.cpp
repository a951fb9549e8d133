// Callback identity: same owner and same function, however the callback was made.
#include <string>
#include <vector>

#include "game/core/GameEvent.h"
#include "tests/game/core/CoreTestSupport.h"

namespace tamo {
namespace {

class Panel : public engine::Behaviour {
 public:
  std::vector<std::string> calls;
  void OnOpen(const std::any& args) { calls.push_back("open " + testing::ArgText(args)); }
  void OnClose(const std::any&) { calls.push_back("close"); }
  // Taking no argument, it covers the second member signature an EventCallback can be made from;
  // the event's arguments are dropped for it.
  void OnRefresh() { calls.push_back("refresh"); }
};

// Inherits OnOpen so that one function can be named through two classes. In C++ &WidePanel::OnOpen
// has the type of a Panel member, and the callback must treat both spellings as the same function.
class WidePanel : public Panel {
 public:
  void OnWide(const std::any&) { calls.push_back("wide"); }
};

class EventCallbackTest : public testing::BusTest {};

TEST_F(EventCallbackTest, EqualWhenOwnerAndFunctionMatch) {
  auto* a = runtime.CreateObject("A")->AddComponent<Panel>();
  auto* b = runtime.CreateObject("B")->AddComponent<Panel>();
  auto* wide = runtime.CreateObject("W")->AddComponent<WidePanel>();
  auto noop = [](const std::any&) {};
  struct Case {
    const char* what;
    EventCallback left;
    EventCallback right;
    bool equal;
  };
  // A lambda has no identity to compare, so callbacks made from one carry a key, and key plus
  // owner decide. Two different lambdas under "k" with owner a are therefore equal, while the same
  // lambda under "k" and "j" is not. A key spelled like a member, "OnOpen", still does not match
  // that member.
  const Case cases[] = {
      {"same member, made twice", EventCallback(a, &Panel::OnOpen), EventCallback(a, &Panel::OnOpen), true},
      {"other member", EventCallback(a, &Panel::OnOpen), EventCallback(a, &Panel::OnClose), false},
      {"other owner", EventCallback(a, &Panel::OnOpen), EventCallback(b, &Panel::OnOpen), false},
      {"no-argument member", EventCallback(a, &Panel::OnRefresh), EventCallback(a, &Panel::OnRefresh), true},
      {"inherited member named through either class", EventCallback(wide, &Panel::OnOpen),
       EventCallback(wide, &WidePanel::OnOpen), true},
      {"member of the derived class", EventCallback(wide, &WidePanel::OnWide), EventCallback(wide, &Panel::OnOpen),
       false},
      {"same key and owner", EventCallback(a, "k", noop), EventCallback(a, "k", [](const std::any&) {}), true},
      {"same key, other owner", EventCallback(a, "k", noop), EventCallback(b, "k", noop), false},
      {"same key, no owner", EventCallback("k", noop), EventCallback("k", noop), true},
      {"owned and unowned", EventCallback(a, "k", noop), EventCallback("k", noop), false},
      {"other key", EventCallback("k", noop), EventCallback("j", noop), false},
      {"key against member", EventCallback(a, "OnOpen", noop), EventCallback(a, &Panel::OnOpen), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.left == c.right, c.equal);
    // Equality is checked both ways round, since a removal may compare the stored callback with
    // the given one in either order.
    EXPECT_EQ(c.right == c.left, c.equal);
  }
}

TEST_F(EventCallbackTest, MemberListenersUnregisterWithAFreshCallback) {
  auto* panel = runtime.CreateObject("HUD")->AddComponent<Panel>();
  Listen("MatchStart", EventCallback(panel, &Panel::OnRefresh));
  Listen("MatchEnd", EventCallback(panel, &Panel::OnOpen));
  Listen("MatchEnd", EventCallback(panel, &Panel::OnClose));
  GameEvent::TriggerEvent("MatchStart");
  GameEvent::TriggerEvent("MatchEnd", 3);
  StepFrames(2);
  EXPECT_EQ(panel->calls, (std::vector<std::string>{"refresh", "open 3", "close"}));

  // The two removals differ in reach: this one takes OnOpen from "MatchEnd" alone, the next takes
  // OnRefresh from whatever name it is listed under. Neither keeps the callback object used to
  // register; an equal one is enough.
  GameEvent::UnRegisterEvent("MatchEnd", EventCallback(panel, &Panel::OnOpen));
  GameEvent::UnregisterEvent(EventCallback(panel, &Panel::OnRefresh));
  // Removals are queued like registrations, so a frame must pass before the lists change.
  StepFrame();
  panel->calls.clear();
  GameEvent::TriggerEvent("MatchStart");
  GameEvent::TriggerEvent("MatchEnd", 4);
  StepFrames(2);
  EXPECT_EQ(panel->calls, (std::vector<std::string>{"close"}));
}

TEST_F(EventCallbackTest, OwnerlessCallbacksAreAlwaysCallableOwnedOnesOnlyWhileTheOwnerLives) {
  engine::SceneObject* owner = runtime.CreateObject("Owner");
  int calls = 0;
  EventCallback owned(owner, "count", [&](const std::any&) { ++calls; });
  EventCallback plain("count", [&](const std::any&) { ++calls; });
  EXPECT_TRUE(owned.Invoke({}));
  EXPECT_TRUE(plain.Invoke({}));
  // Destruction takes effect at the end of the frame, so the owner counts as gone only after the
  // step below.
  runtime.Destroy(owner);
  StepFrame();
  EXPECT_TRUE(owned.OwnerIsGone());
  EXPECT_FALSE(owned.Invoke({}));
  EXPECT_TRUE(plain.Invoke({}));
  // Three calls: owned once before the destruction, plain once before and once after it. The
  // refused Invoke returned false and did not run the function.
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(EventCallback().Invoke({}));
  // The pointer needs a type for the member overload to be chosen. A callback made with a null
  // owner must report false instead of calling the member without an object.
  Panel* noPanel = nullptr;
  EXPECT_FALSE(EventCallback(noPanel, &Panel::OnOpen).Invoke({}));
}

}  // namespace
}  // namespace tamo
