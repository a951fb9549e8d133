// A desktop player, with no touch screen, walks the character with the keys and a gamepad.
#include <gtest/gtest.h>

#include "engine/platform/InputState.h"
#include "tests/game/player/PlayerTestSupport.h"

namespace tamo {
namespace {

using engine::Key;
using engine::Vector3;

TEST(DesktopSteeringTest, KeysAndTheGamepadWalkTheHostsOwnCharacter) {
  playertest::PlayerSession session(0);
  ASSERT_NO_FATAL_FAILURE(session.Join());
  engine::Runtime& runtime = session.host->runtime;
  PlayerController* player = session.host->LocalPlayer();
  {
    engine::Runtime::Scope scope(runtime);
    runtime.CreateObject("Stick")->AddComponent<SingleStick>();
  }
  session.Step(30);  // the agent settles on the mesh
  engine::InputState& input = engine::Input(runtime);

  const Vector3 start = player->GetTransform().Position();
  input.SetKey(Key::D, true);
  session.StepSeconds(0.5);
  input.SetKey(Key::D, false);
  session.Step(2);
  const Vector3 afterKeys = player->GetTransform().Position();
  EXPECT_GT(afterKeys.x - start.x, 1);  // half a second at speed 4, to the right
  EXPECT_NEAR(afterKeys.z, start.z, 0.1);
  EXPECT_EQ(player->PlayerState.Get(), PlayerController::State::IDLE);

  input.SetGamepadConnected(true);
  input.SetGamepadLeftStick({0, -1});  // pulled back
  session.StepSeconds(0.5);
  EXPECT_LT(player->GetTransform().Position().z - afterKeys.z, -1);
  EXPECT_EQ(player->PlayerState.Get(), PlayerController::State::RUNNING);
}

}  // namespace
}  // namespace tamo
