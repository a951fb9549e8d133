/*
 * Feeds hand-made SDL events to WindowEvents and checks where they end up. Mouse and finger events
 * become pointers of the UiSystem, which are read after ProcessInput. Keys, gamepads and focus
 * changes go to a listener that records them as strings, so that order and number can be compared
 * at once. Window sizes and the wish to quit are kept by WindowEvents itself. Positions change on
 * the way from window units with y down to pixels with y up.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/platform/WindowEvents.h"
#include "engine/ui/UiSystem.h"

namespace tamo::engine {
namespace {

// Writes down each call as a line of text. A float printed by std::to_string has six decimals,
// which the expected strings must match.
struct Recorder : WindowInputListener {
  std::vector<std::string> seen;
  void OnKey(const KeyEvent& e) override {
    seen.push_back(std::string(e.down ? "down " : "up ") + std::to_string(e.key));
  }
  void OnGamepadRemoved(int id) override { seen.push_back("removed " + std::to_string(id)); }
  void OnGamepadAxis(int id, int axis, float value) override {
    seen.push_back("axis " + std::to_string(id) + " " + std::to_string(axis) + " " + std::to_string(value));
  }
  void OnFocusChanged(bool focused) override { seen.push_back(focused ? "focus" : "blur"); }
};

// Events as SDL hands them over, built by hand: no display needed.
class WindowEventsTest : public ::testing::Test {
 protected:
  WindowEventsTest() {
    // The raw pointers stay good because events is the last member declared and so the first
    // destroyed, before the recorder and the runtime that it points into.
    events.SetUi(&ui);
    events.SetListener(&recorder);
    events.SetSizes({400, 300}, {800, 600});  // a high-density screen: two pixels per unit
  }
  void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    // SDL_Event is a union, so the type decides which member may be filled in: motion for a move,
    // button for a press or release.
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x, e.motion.y = y, e.motion.which = which;
    } else {
      e.button.x = x, e.button.y = y, e.button.which = which, e.button.button = SDL_BUTTON_LEFT;
    }
    events.Handle(e);
  }
  void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    // SDL gives finger positions as fractions of the window, from 0 to 1, unlike the mouse, which
    // comes in window units.
    e.tfinger.x = x, e.tfinger.y = y;
    events.Handle(e);
  }
  void Window(Uint8 what, int w = 0, int h = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = w, e.window.data2 = h;
    events.Handle(e);
  }
  Vector2 Where(int pointer) {
    Vector2 at;
    EXPECT_TRUE(ui.PointerPosition(pointer, at)) << pointer;
    return at;
  }

  Runtime runtime;
  // Bound to the system inside the runtime, so it must be declared after the runtime.
  UiSystem& ui = Ui(runtime);
  Recorder recorder;
  WindowEvents events;
};

TEST_F(WindowEventsTest, TheMouseAndFingersBecomeUiPointersFromTheBottomLeft) {
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 50);
  Finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f);
  Finger(SDL_FINGERDOWN, 12, 1.5f, 1.0f);                 // past the edge: held on the screen
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);  // SDL's copy of a touch: ignored
  ui.ProcessInput();
  EXPECT_TRUE(ui.IsPointerDown(-1));
  // The mouse is pointer -1. Its (100, 50) units are (200, 100) pixels from the top, and 600 - 100
  // = 500 from the bottom. Had the touch copy been taken, it would stand at (20, 580).
  EXPECT_EQ(Where(-1), (Vector2{200, 500}));
  EXPECT_TRUE(ui.IsPointerDown(0));
  // Fingers get small ids in order of arrival, whatever SDL calls them: 77 is 0 and 12 is 1. A
  // quarter of the way down is 150 pixels, so y is 600 - 150 = 450.
  EXPECT_EQ(Where(0), (Vector2{200, 450}));
  EXPECT_TRUE(ui.IsPointerDown(1));
  EXPECT_EQ(Where(1), (Vector2{800, 0}));

  Finger(SDL_FINGERUP, 77, 0.25f, 0.25f);
  Finger(SDL_FINGERDOWN, 99, 0.5f, 0.5f);  // takes the freed id 0
  Mouse(SDL_MOUSEBUTTONUP, 100, 50);
  ui.ProcessInput();
  EXPECT_FALSE(ui.IsPointerDown(-1));
  EXPECT_TRUE(ui.IsPointerDown(0));
  EXPECT_EQ(Where(0), (Vector2{400, 300}));
}

TEST_F(WindowEventsTest, ALostFocusLetsGoOfEveryPointer) {
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 50);
  Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
  ui.ProcessInput();
  // No release events follow a lost focus here, so WindowEvents itself has to let go of the mouse
  // and the finger, or both would stay pressed.
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  Finger(SDL_FINGERMOTION, 5, 0.6f, 0.6f);  // the finger's press is gone: nothing to move
  ui.ProcessInput();
  EXPECT_FALSE(events.Focused());
  EXPECT_FALSE(ui.IsPointerDown(-1));
  EXPECT_FALSE(ui.IsPointerDown(0));
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"blur", "focus"}));
}

TEST_F(WindowEventsTest, AResizeToNothingKeepsOnePixelAndQuitIsHeard) {
  Window(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0);
  EXPECT_TRUE(events.Resized());
  // The two pixels per unit from SetSizes are kept through the resize, and the size in units is
  // held at 1 or more.
  EXPECT_EQ(events.DrawableSize(), (Vector2{2, 2})) << "1x1 units at two pixels each";
  Window(SDL_WINDOWEVENT_SIZE_CHANGED, 1, 1);
  Mouse(SDL_MOUSEBUTTONDOWN, 0, 0);
  ui.ProcessInput();
  // The top of the window maps to the full drawable height, so y is 2 and not 1.
  EXPECT_EQ(Where(-1), (Vector2{0, 2}));
  EXPECT_FALSE(events.QuitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  events.Handle(quit);
  EXPECT_TRUE(events.QuitRequested());
}

TEST_F(WindowEventsTest, KeysAndGamepadsGoToTheListener) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  events.Handle(key);
  // The same event is sent again with just its type changed, so the release carries the same key.
  key.type = SDL_KEYUP;
  events.Handle(key);
  SDL_Event axis{};
  axis.type = SDL_CONTROLLERAXISMOTION;
  axis.caxis.which = 3;
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  axis.caxis.value = -32768;  // one past the far end: still -1
  events.Handle(axis);
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;  // unplugged mid-match
  removed.cdevice.which = 3;
  events.Handle(removed);
  // Dividing -32768 by 32767 gives about -1.00003, which would be printed as -1.000031, so the
  // exact text shows that the value is held at -1. The gamepad's id 3 is passed on unchanged.
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"down " + std::to_string(SDLK_ESCAPE),
                                                     "up " + std::to_string(SDLK_ESCAPE),
                                                     "axis 3 0 -1.000000", "removed 3"}));
}

}  // namespace
}  // namespace tamo::engine
