/*
 * Feeds hand-made key, gamepad and focus events to an InputBridge, with no window and no SDL event
 * loop. The bridge writes to the InputState it was built on, and the tests read the result back
 * from there. Menu presses also go out through three optional callbacks, which the tests record as
 * letters. Gamepad events carry a device id, and the order in which pads were added decides which
 * of them counts.
 */
#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/InputBridge.h"

namespace tamo::app {
namespace {

using engine::GamepadButton;
using engine::Key;

TEST(InputBridge, KeysSteerByTheirPlaceAndRepeatsChangeNothing) {
  engine::InputState input;
  InputBridge bridge(input);
  // The first value is the character and the second the key's place; only the place decides, so
  // 'z' here still presses W. The two flags are down and repeat.
  bridge.OnKey({'z', SDL_SCANCODE_W, true, false});  // W's place on an AZERTY board
  bridge.OnKey({0, SDL_SCANCODE_RIGHT, true, false});
  EXPECT_TRUE(input.IsKeyDown(Key::W));
  EXPECT_TRUE(input.IsKeyDown(Key::Right));
  // Up and right together give 1 on both axes; the direction is not scaled to length 1.
  EXPECT_EQ(input.KeyboardDirection(), (engine::Vector2{1, 1}));
  bridge.OnKey({0, SDL_SCANCODE_W, false, false});
  bridge.OnKey({0, SDL_SCANCODE_W, true, true});  // a repeat arriving after the release
  EXPECT_FALSE(input.IsKeyDown(Key::W));
  bridge.OnKey({0, SDL_SCANCODE_F1, true, false});  // not one the game reads
  // Only Right is still held: W was let go, its late repeat did not press it again, and F1 added
  // nothing.
  EXPECT_EQ(input.KeyboardDirection(), (engine::Vector2{1, 0}));
  // Releases do not arrive while the window is away.
  bridge.OnFocusChanged(false);
  EXPECT_FALSE(input.IsKeyDown(Key::Right));
}

TEST(InputBridge, TheFirstGamepadSteersWithYUpAndAnUnpluggedOneLetsGo) {
  engine::InputState input;
  InputBridge bridge(input);
  bridge.OnGamepadAdded(3, "first");
  bridge.OnGamepadAdded(4, "second");
  bridge.OnGamepadAxis(3, SDL_CONTROLLER_AXIS_LEFTX, 0.5f);
  // SDL's vertical axis grows downward while the game's grows upward, so -1 arrives as +1 and the
  // stick reads (0.5, 1).
  bridge.OnGamepadAxis(3, SDL_CONTROLLER_AXIS_LEFTY, -1.f);  // pushed up
  bridge.OnGamepadAxis(4, SDL_CONTROLLER_AXIS_LEFTX, -1.f);  // the second one does not steer
  bridge.OnGamepadButton(3, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(input.GamepadConnected());
  EXPECT_EQ(input.GamepadLeftStick(), (engine::Vector2{0.5f, 1}));
  EXPECT_TRUE(input.IsGamepadButtonDown(GamepadButton::South));

  // No release or centring event comes from a pad that is pulled out, so removal itself has to
  // clear the stick and the buttons. Pad 4 does not take over at this point: no gamepad counts as
  // connected.
  bridge.OnGamepadRemoved(3);
  EXPECT_FALSE(input.GamepadConnected());
  EXPECT_EQ(input.GamepadLeftStick(), (engine::Vector2{0, 0}));
  EXPECT_FALSE(input.IsGamepadButtonDown(GamepadButton::South));
}

TEST(InputBridge, MenuKeysGoToTheGuiAsTheyGoDown) {
  struct Case {
    const char* name;
    std::function<void(InputBridge&)> press;
    std::string heard;  // b(ack), p(ause), c(onfirm)
  };
  const std::vector<Case> cases = {
      {"Escape",
       [](InputBridge& b) {
         b.OnKey({0, SDL_SCANCODE_ESCAPE, true, false});
       },
       "b"},
      {"EscapeHeldRepeats",
       [](InputBridge& b) {
         b.OnKey({0, SDL_SCANCODE_ESCAPE, true, true});
       },
       ""},
      {"EscapeLetGo",
       [](InputBridge& b) {
         b.OnKey({0, SDL_SCANCODE_ESCAPE, false, false});
       },
       ""},
      {"PadB", [](InputBridge& b) { b.OnGamepadButton(1, SDL_CONTROLLER_BUTTON_B, true); }, "b"},
      {"PadStart", [](InputBridge& b) { b.OnGamepadButton(1, SDL_CONTROLLER_BUTTON_START, true); }, "p"},
      {"PadA", [](InputBridge& b) { b.OnGamepadButton(1, SDL_CONTROLLER_BUTTON_A, true); }, "c"},
      {"PadALetGo", [](InputBridge& b) { b.OnGamepadButton(1, SDL_CONTROLLER_BUTTON_A, false); }, ""},
      {"TheSecondPadsA", [](InputBridge& b) { b.OnGamepadButton(2, SDL_CONTROLLER_BUTTON_A, true); }, ""},
      {"PadX", [](InputBridge& b) { b.OnGamepadButton(1, SDL_CONTROLLER_BUTTON_X, true); }, ""},
  };
  for (const Case& c : cases) {
    // Fresh state for each case, so a key held in one cannot affect what the next one hears.
    engine::InputState input;
    std::string heard;
    // The callbacks are given in the order back, pause, confirm. They hold a reference to the
    // string, which is declared first and so outlives the bridge.
    InputBridge bridge(input, {[&] { heard += 'b'; }, [&] { heard += 'p'; }, [&] { heard += 'c'; }});
    bridge.OnGamepadAdded(1, "first");
    bridge.OnGamepadAdded(2, "second");
    c.press(bridge);
    EXPECT_EQ(heard, c.heard) << c.name;
  }
  // Without a GUI to hear them the keys still only steer.
  engine::InputState input;
  // Built without callbacks, so Escape has nobody to tell, yet it must still reach the input
  // state.
  InputBridge bridge(input);
  bridge.OnKey({0, SDL_SCANCODE_ESCAPE, true, false});
  EXPECT_TRUE(input.IsKeyDown(Key::Escape));
}

TEST(InputBridge, ButtonsMapByPosition) {
  struct Case {
    int sdl;
    // Empty for an SDL button that has no counterpart in the mapping, such as the d-pad's up.
    std::optional<GamepadButton> button;
  };
  for (const Case& c : {Case{SDL_CONTROLLER_BUTTON_A, GamepadButton::South},
                        Case{SDL_CONTROLLER_BUTTON_B, GamepadButton::East},
                        Case{SDL_CONTROLLER_BUTTON_START, GamepadButton::Start},
                        Case{SDL_CONTROLLER_BUTTON_DPAD_UP, std::nullopt}})
    EXPECT_EQ(InputBridge::ButtonOf(c.sdl), c.button) << c.sdl;
}

}  // namespace
}  // namespace tamo::app
