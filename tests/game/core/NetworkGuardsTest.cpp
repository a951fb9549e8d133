// The wrong-side lines of networked methods as the game writes them, through the log's filter.
#include <string>

#include "engine/net/NetworkGuards.h"
#include "game/core/Debug.h"
#include "game/core/GameSetup.h"
#include "tests/game/core/CoreTestSupport.h"

namespace tamo {
namespace {

using engine::LogType;

// Parameter types are joined by a comma and a space, and a method without parameters still gets
// its empty brackets.
TEST(MethodSignatureTest, NamesReturnTypeClassMethodAndParameters) {
  EXPECT_EQ(engine::MethodSignature("void", "MatchManager", "MatchStart"), "void MatchManager::MatchStart()");
  EXPECT_EQ(engine::MethodSignature("bool", "PlayerController", "CanFire", {"Vector3", "float"}),
            "bool PlayerController::CanFire(Vector3, float)");
}

class NetworkGuardsTest : public testing::RuntimeTest {};

// The fixture's runtime counts as neither server nor client, so both guards refuse on it. A guard
// returns false to tell its caller to stop, while the three Log functions have no result and only
// write their line.
TEST_F(NetworkGuardsTest, EachGuardWritesItsTextAsIsWhateverTheLoggersLevel) {
  Debug::SetLogLevel(-1);  // the logger's gates play no part; the log lets everything through
  std::string signature = engine::MethodSignature("void", "MatchManager", "MatchStart");
  EXPECT_FALSE(engine::ServerGuard(runtime, signature));
  EXPECT_FALSE(
      engine::ClientGuard(runtime, engine::MethodSignature("void", "HUDManager", "UpdateKills", {"int"})));
  engine::LogCommandOnClient(runtime.Log(), "CmdFire");
  engine::LogRpcOnServer(runtime.Log(), "RpcGameEvent");
  engine::LogTargetRpcOnServer(runtime.Log(), "TargetRpcShowSkills");
  struct Line {
    LogType type;
    const char* text;
  };
  const Line expected[] = {
      {LogType::Warning, "[Server] function 'void MatchManager::MatchStart()' called on client"},
      {LogType::Warning, "[Client] function 'void HUDManager::UpdateKills(int)' called on server"},
      {LogType::Error, "Command CmdFire called on client."},
      {LogType::Error, "RPC RpcGameEvent called on server."},
      {LogType::Error, "TargetRPC TargetRpcShowSkills called on server."},
  };
  // The sizes must agree before the loop, which indexes the captured entries by the expected ones;
  // an extra line fails here too.
  ASSERT_EQ(capture.Entries().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(capture.Entries()[i].type, expected[i].type);
    EXPECT_EQ(capture.Entries()[i].text, expected[i].text);
  }
}

// Filtering changes only what is shown: the server guard still returns false although its warning
// is dropped.
TEST_F(NetworkGuardsTest, AtTheStartUpLevelTheErrorsShowAndTheWarningsAreFiltered) {
  // Installing the game sets the level that holds at start-up. The test before leaves this out,
  // which is why its warnings come through.
  InstallGame(runtime);
  EXPECT_FALSE(engine::ServerGuard(runtime, "void MatchManager::MatchStart()"));
  engine::LogCommandOnClient(runtime.Log(), "CmdFire");
  // Two lines were written, but only the error is captured.
  ASSERT_EQ(capture.Entries().size(), 1u);
  EXPECT_EQ(capture.Entries()[0].text, "Command CmdFire called on client.");
}

}  // namespace
}  // namespace tamo
