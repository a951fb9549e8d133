// A joined client's shots: the server fires what its weapon and skills allow from where
// its player stands, and refuses the rest with one line each.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "ShootingTestSupport.h"

namespace tamo::playertest {
namespace {

using engine::Quaternion;
using engine::Vector3;

class ShootingNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (PlayerDevice* device : session.Devices()) RegisterBulletContent(device->runtime);
    ASSERT_NO_FATAL_FAILURE(session.Join());
    server = session.ServerCopyOf(0);
    ASSERT_NE(server, nullptr);
    here = server->GetTransform().Position();
  }
  // The client's own copy sends one shot, bypassing its own shot cycle.
  void Send(Vector3 pos, Quaternion rota, int diagbullets, int times = 1) {
    session.clients[0]->Do([&] {
      for (int i = 0; i < times; ++i) session.OwnCopy(0)->CmdFire(pos, rota, diagbullets);
    });
    session.Step(30);
  }
  // Refusals of the game's checks, and of the decoder (numbers that are none).
  size_t Refused() const { return session.host->log.Count("CmdFire"); }
  // The server's bullets of client0 now, which are then removed.
  size_t TakeServerBullets() {
    size_t count = 0;
    session.host->Do([&] {
      for (Bullet* bullet : Bullets(session.host->runtime))
        count += bullet->ownerPlayerId == "client0" ? 1 : 0;
      ClearBullets(session.host->runtime);
    });
    session.Step(5);
    return count;
  }

  PlayerSession session{1, ShootingSetup()};
  PlayerController* server = nullptr;
  Vector3 here;
  const Quaternion ahead = Quaternion::Identity();
};

TEST_F(ShootingNetworkTest, ShotsTheClientHasNoRightToAreRefusedAndSpawnNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Vector3 muzzle = here + Vector3{0, 1, 0.6f};
  Send(muzzle, ahead, 0);
  EXPECT_EQ(Refused(), 1u) << "no weapon is equipped on the server's copy";
  session.host->Do([&] { server->equippedWeapon = MakeWeapon(); });

  struct Case {
    const char* what;
    Vector3 pos;
    Quaternion rota;
    int diagbullets;
  };
  const Case cases[] = {
      {"a muzzle across the room", here + Vector3{4, 1, 0}, ahead, 0},
      {"a muzzle high above", here + Vector3{0, 6, 0}, ahead, 0},
      {"a position that is no number", Vector3{nan, 1, 0}, ahead, 0},
      {"a rotation that is no number", muzzle, Quaternion{0, inf, 0, 1}, 0},
      {"diagonal bullets no skill gave", muzzle, ahead, 2},
      {"a negative count of diagonal bullets", muzzle, ahead, -1},
  };
  size_t refused = Refused();
  for (const Case& c : cases) {
    Send(c.pos, c.rota, c.diagbullets);
    EXPECT_EQ(Refused(), ++refused) << c.what;
    EXPECT_EQ(TakeServerBullets(), 0u) << c.what;
  }
  // The same shots within what the server allows are fired.
  Send(muzzle, ahead, 0);
  EXPECT_EQ(TakeServerBullets(), 1u);
  session.host->Do([&] { server->DiagonalBulletCount = 2; });
  Send(muzzle, ahead, 2);
  EXPECT_EQ(TakeServerBullets(), 3u);
  EXPECT_EQ(Refused(), refused) << session.Logs();
}

TEST_F(ShootingNetworkTest, ShotsFasterThanTheWeaponAreRefusedUntilItsCadenceAllowsAgain) {
  const Vector3 muzzle = here + Vector3{0, 1, 0.6f};
  session.host->Do([&] { server->equippedWeapon = MakeWeapon(4); });
  // Ten shots in one frame: the weapon's one and some slack for bunching pass.
  Send(muzzle, ahead, 0, 10);
  EXPECT_EQ(TakeServerBullets(), 3u);
  EXPECT_GE(Refused(), 1u);
  // A second later the weapon may fire again; honest shots at its rate all pass.
  session.StepSeconds(1);
  const size_t refused = Refused();
  size_t fired = 0;
  for (int i = 0; i < 8; ++i) {
    Send(muzzle, ahead, 0);
    fired += TakeServerBullets();
  }
  EXPECT_EQ(fired, 8u);
  EXPECT_EQ(Refused(), refused);
}

TEST_F(ShootingNetworkTest, AClientsBurstIsCountedShotByShot) {
  auto burst = MakeWeapon(10);
  burst->IsBurst = true;
  burst->BulletsPerBurst = 3;
  burst->TimeBetweenBursts = 1;
  session.host->Do([&] { server->equippedWeapon = burst; });
  const Vector3 muzzle = here + Vector3{0, 1, 0.6f};
  // Three shots a tenth of a second apart, a pause, and again: all pass.
  for (int round = 0; round < 2; ++round) {
    for (int shot = 0; shot < 3; ++shot) {
      session.clients[0]->Do([&] { session.OwnCopy(0)->CmdFire(muzzle, ahead, 0); });
      session.Step(6);
    }
    EXPECT_EQ(TakeServerBullets(), 3u) << round;
    session.StepSeconds(1.1);
  }
  EXPECT_EQ(Refused(), 0u);
}

}  // namespace
}  // namespace tamo::playertest
