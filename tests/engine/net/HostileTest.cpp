/*
 * Puts malformed, misdirected or excessive messages into running sessions and checks that game
 * state holds and the log says why. Messages for the server travel through a client's connection
 * and need steps to arrive, while those for a client go straight into its HandleMessage and are
 * judged at once. The bytes come from the engine's own encoders, so a case can be wrong in one
 * chosen place and correct up to there. The later tests go past limits on size and on held
 * messages, where the outcome is a dropped message or a closed connection.
 */
#include "engine/net/NetworkGuards.h"
#include "tests/engine/net/NetTestSupport.h"

namespace tamo::engine::nettest {
namespace {

// Encodes a call header and lets args append whatever it likes after it. Nothing here compares the
// arguments with the method's parameters, so a case can write too few, too many or the wrong ones.
std::vector<std::uint8_t> Command(std::uint32_t netId, std::uint8_t component, std::uint32_t method,
                                  const std::function<void(NetWriter&)>& args) {
  CallMessage call;
  call.kind = MessageKind::Command;
  call.netId = netId;
  call.component = component;
  call.method = method;
  NetWriter writer = EncodeCall(call);
  args(writer);
  return writer.Take();
}

TEST(NetworkHostileClient, ForgedAndMalformedMessagesChangeNothingAndAreEachLogged) {
  Session s;
  s.Join();
  s.host->Server().limits.refusalLinesPerSecond = 100;  // every line shows, not a count
  TestPlayer* own = s.clients[1]->LocalPlayer();
  // The host's copy of client 0's player. Client 1 does the sending below, so a command carrying
  // this net id comes from a connection that does not own the object.
  TestPlayer* victim = s.host->PlayerWithNetId(s.clients[0]->LocalPlayer()->NetId());
  std::uint32_t setName = static_cast<std::uint32_t>(victim->CmdSetName.Id());
  std::uint32_t ownId = own->NetId();
  auto text = [](std::string value) { return [value](NetWriter& w) mutable { w.String(value, 4096); }; };

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* logged;
  };
  // Starts as a valid call and loses its last two bytes, so the header still names a real object
  // and method and the reading fails further on.
  std::vector<std::uint8_t> truncated = Command(ownId, 0, setName, text("x"));
  truncated.resize(truncated.size() - 2);
  // Claims a text of 1,000,000 characters and supplies none. The expected line speaks of the limit
  // and not of truncation, so the claimed length has to be checked before the characters are read.
  NetWriter hugeText = EncodeCall({MessageKind::Command, ownId, 0, setName});
  std::uint64_t claimed = 1'000'000;
  hugeText.Packed(claimed);
  // A state update for the client's own player. Its body stops after the behaviour mask, but the
  // expected line is about the direction, so the kind is refused before the body matters.
  NetWriter state = EncodeMessage(StateMessage{ownId});
  std::uint64_t mask = 1;
  state.Packed(mask);
  // The first four cases take the same well-formed CmdSetName call and alter one part of its
  // header: the net id twice, then the behaviour index, then the method id.
  std::vector<Case> cases{
      {"another's object", Command(victim->NetId(), 0, setName, text("pwned")), "Refused command CmdSetName"},
      {"unknown net id", Command(9999, 0, setName, text("x")), "unknown network id 9999"},
      {"unknown behaviour", Command(ownId, 7, setName, text("x")), "has no networked behaviour 7"},
      {"unknown method", Command(ownId, 0, 77, text("x")), "has no method 77"},
      {"not a command",
       Command(ownId, 0, static_cast<std::uint32_t>(own->RpcPing.Id()),
               [](NetWriter& w) {
                 std::int32_t v = 1;
                 w.PackedSigned(v);
               }),
       "is not a command"},
      {"truncated", truncated, "message is truncated"},
      {"trailing bytes",
       Command(ownId, 0, setName,
               [](NetWriter& w) {
                 // A complete, acceptable argument, so only the extra number after it can be the
                 // reason for the refusal. The temporary unique_ptr lives until the end of the
                 // statement, which makes its value usable as an lvalue.
                 w.String(*std::make_unique<std::string>("a"), 9);
                 w.Packed(*std::make_unique<std::uint64_t>(5));
               }),
       "trailing bytes"},
      {"oversized text", hugeText.Take(), "longer than its limit"},
      {"unknown kind", {200, 1, 2, 3}, "unknown kind 200"},
      {"empty", {}, "empty message"},
      {"state from a client", state.Take(), "clients do not send this"},
      {"second hello", EncodeMessage(HelloMessage{}).Take(), "already said hello"},
      {"broadcast from a client",
       [&] {
         // Here the kind itself is Rpc, unlike "not a command" above, which puts the id of RpcPing
         // under the Command kind. The two take different refusals.
         NetWriter w =
             EncodeCall({MessageKind::Rpc, ownId, 0, static_cast<std::uint32_t>(own->RpcPing.Id())});
         return w.Take();
       }(),
       "RPC RpcPing called on server."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Counted per case and compared as a difference, so lines from earlier cases do not matter and
    // a message logged twice fails as well.
    std::size_t before = s.host->log.Count(c.logged);
    s.clients[1]->Client().SendToServer(c.bytes, Channel::ReliableOrdered);
    s.Step(6);
    EXPECT_EQ(s.host->log.Count(c.logged), before + 1);
  }
  // Further frames give any late effect of the refused messages time to show before the state is
  // compared.
  s.Step(12);
  for (TestPlayer* player : s.host->Players()) {
    EXPECT_FLOAT_EQ(player->health.Get(), 100.f);
    EXPECT_EQ(player->playerName.Get(), "");
  }
  EXPECT_EQ(s.host->Server().Connections().size(), 3u);  // the session carries on
}

TEST(NetworkHostileServer, ClientDropsUpdatesItCannotReadWithoutChangingAnything) {
  Session s(1);
  s.Join();
  Device& client = *s.clients[0];
  TestPlayer* player = client.LocalPlayer();
  std::uint32_t netId = player->NetId();
  // Writes a state update as a behaviour mask, a member mask and then the values in bit order. For
  // behaviour 0, bit 0 of the member mask is health and bit 1 is level, so a mask of 2 carries
  // level alone and 3 carries health, then level.
  auto stateWith = [&](std::uint64_t behaviours, std::uint64_t members,
                       const std::function<void(NetWriter&)>& values) {
    NetWriter w = EncodeMessage(StateMessage{netId});
    w.Packed(behaviours);
    w.Packed(members);
    values(w);
    return w.Take();
  };
  float health = 1.f;
  std::int32_t level = 5, tooHigh = 11;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* logged;
  };
  // The masks reach past what exists: bit 20 for a variable, bit 9 for a behaviour. "Half read"
  // announces health and level with mask 3 but writes only the health of 1, so reading fails at
  // level.
  std::vector<Case> cases{
      {"mask beyond the variables", stateWith(1, 1ull << 20, [](NetWriter&) {}),
       "beyond the declared variables"},
      {"behaviour beyond the object's", stateWith(1ull << 9, 1, [](NetWriter&) {}),
       "behaviours the object does not have"},
      {"out of range", stateWith(1, 2, [&](NetWriter& w) { w.PackedSigned(tooHigh); }), "out of its range"},
      {"half read", stateWith(1, 3, [&](NetWriter& w) { w.Float(health); }), "truncated"},
      {"command to a client",
       [&] {
         NetWriter w =
             EncodeCall({MessageKind::Command, netId, 0, static_cast<std::uint32_t>(player->CmdDamage.Id())});
         return w.Take();
       }(),
       "Command CmdDamage called on client."},
      {"unknown spawn asset",
       [&] {
         // A net id not in use here, with an asset id that has no spawn handler. The player count
         // of two checked below shows that no object was made for it.
         SpawnMessage spawn;
         spawn.netId = 4242;
         spawn.assetId = "ffffffffffffffffffffffffffffffff";
         return EncodeMessage(spawn).Take();
       }(),
       "unknown asset id"},
      {"unknown scene id",
       [&] {
         SpawnMessage spawn;
         spawn.netId = 4243;
         spawn.sceneId = 77;
         return EncodeMessage(spawn).Take();
       }(),
       "unknown scene id 77"},
      {"snapshot of a behaviour that is no transform",
       [&] {
         SnapshotMessage snapshot;
         // Names behaviour 0 of the player, which is not a transform. The pose is away from the
         // origin, so the position check below would notice if it were applied.
         snapshot.entries.push_back({netId, 0, 0, true, false, SnapshotPose::From({9, 0, 9}, {})});
         return EncodeMessage(snapshot).Take();
       }(),
       "has no NetworkTransform at 0"},
      {"batch of one", EncodeMessage(StatesMessage{1}).Take(), "a batch of fewer than two objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t before = client.log.Count(c.logged);
    // Handled within this call, with no transport or frame between, so the log can be compared on
    // the next line.
    client.Client().HandleMessage(c.bytes);
    EXPECT_EQ(client.log.Count(c.logged), before + 1);
  }
  // The readable half of "half read" was not applied either.
  EXPECT_FLOAT_EQ(player->health.Get(), 100.f);
  EXPECT_EQ(player->level.Get(), 0);
  // A hook leaves a record when it runs, so this also catches a value that was set and then put
  // back.
  EXPECT_TRUE(player->hooks.empty());
  EXPECT_EQ(client.Players().size(), 2u);
  EXPECT_EQ(player->Owner().GetTransform().Position(), Vector3{});
  // The same shape as "out of range" with 5 in place of 11, which shows that those cases fail for
  // their content and not for how stateWith builds them.
  client.Client().HandleMessage(stateWith(1, 2, [&](NetWriter& w) { w.PackedSigned(level); }));
  EXPECT_EQ(player->level.Get(), 5);  // a well-formed one still applies
}

TEST(NetworkGuardTexts, GuardsWriteTheLayersTextsAndReturnFalseOnTheWrongSide) {
  // A bare runtime with no session started is neither server nor client, so both guards refuse.
  // Their texts still name the opposite side.
  Runtime runtime;
  LogCapture log(runtime.Log());
  std::string signature = MethodSignature<void>("MatchManager", "MatchStart");
  EXPECT_EQ(signature, "void MatchManager::MatchStart()");
  // The extra parentheses keep the commas of the template arguments from splitting the macro's own
  // arguments.
  EXPECT_EQ((MethodSignature<bool, float, std::string>("A", "B")), "bool A::B(float, string)");
  EXPECT_FALSE(ServerGuard(runtime, signature));
  EXPECT_FALSE(ClientGuard(runtime, signature));
  ASSERT_EQ(log.Entries().size(), 2u);
  EXPECT_EQ(log.Entries()[0].text, "[Server] function 'void MatchManager::MatchStart()' called on client");
  EXPECT_EQ(log.Entries()[0].type, LogType::Warning);
  EXPECT_EQ(log.Entries()[1].text, "[Client] function 'void MatchManager::MatchStart()' called on server");
  EXPECT_EQ(CommandOnClientText("CmdFire"), "Command CmdFire called on client.");
  EXPECT_EQ(RpcOnServerText("RpcUpdateXp"), "RPC RpcUpdateXp called on server.");
  EXPECT_EQ(TargetRpcOnServerText("TargetRpcMove"), "TargetRPC TargetRpcMove called on server.");
}

}  // namespace
}  // namespace tamo::engine::nettest

namespace tamo::engine::nettest {
namespace {

TEST(NetworkHostileClient, MessageOverTheSizeLimitIsDroppedByTheTransportAndLogged) {
  Session s;
  // One client's own limit is raised, as a modified client's would be.
  s.clients[1]->manager->transportSettings.maxMessageSize = 1 << 20;
  // Joins after the limit is raised to 1,048,576 bytes, so a text of 102,400 characters can leave
  // this client and meet the host's unchanged limit.
  s.Join();
  TestPlayer* own = s.clients[1]->LocalPlayer();
  CallMessage call{MessageKind::Command, own->NetId(), 0, static_cast<std::uint32_t>(own->CmdSetName.Id())};
  NetWriter message = EncodeCall(call);
  std::string huge(100 * 1024, 'x');
  // The text's own size is passed as its limit, so the writer accepts it and the message size is
  // what gets tested.
  message.String(huge, huge.size());
  s.clients[1]->Client().SendToServer(message.Bytes(), Channel::ReliableOrdered);
  s.Step(6);
  EXPECT_EQ(s.host->log.Count("over the limit"), 1u);
  EXPECT_EQ(s.host->PlayerWithNetId(own->NetId())->playerName.Get(), "");
  EXPECT_EQ(s.host->Server().Connections().size(), 3u);
}

TEST(NetworkHostileClient, FloodWhileTheServerLoadsIsCutOffNotHeldWithoutBound) {
  Session s;
  s.host->Server().limits.messages = {1e6, 1e6};  // the hold's own bound, not the message rate
  s.Join();
  TestPlayer* flooder = s.clients[1]->LocalPlayer();
  TestPlayer* fair = s.clients[0]->LocalPlayer();
  // The ids are copied now because the flooder's player is gone by the time of the checks, and the
  // host's copies are looked up by id.
  std::uint32_t flooderId = flooder->NetId(), fairId = fair->NetId();
  s.host->Server().PauseMessageProcessing();
  // Sent while processing is paused, so the commands pile up in the hold. Together they would cost
  // only 50 health, so the flooder's player disappears through the cut-off and not through damage.
  for (int i = 0; i < 5000; ++i) flooder->CmdDamage(0.01f);
  fair->CmdDamage(1.f);
  s.Step(6);
  // One line for the whole flood, not one for each message beyond the bound.
  EXPECT_EQ(s.host->log.Count("messages while the server loads a scene"), 1u);
  s.host->Server().ResumeMessageProcessing();
  s.Step(12);
  EXPECT_EQ(s.host->Server().Connections().size(), 2u);  // the host's own client and the fair one
  EXPECT_EQ(s.host->PlayerWithNetId(flooderId), nullptr);
  EXPECT_FLOAT_EQ(s.host->PlayerWithNetId(fairId)->health.Get(), 99.f);  // its command waited and ran
}

TEST(NetworkServerLimits, ChangeTooLargeToSendClosesTheConnectionInsteadOfLeavingTheClientBehind) {
  Session s(1);
  s.Join();
  TestPlayer* onHost = s.host->PlayerWithNetId(s.clients[0]->LocalPlayer()->NetId());
  // No step runs between the additions, so they gather into a single change. Spread over frames,
  // they would go out as smaller ones that could fit.
  for (int i = 0; i < 40000; ++i) onHost->items.Add(1000 + i);  // one delta of some 120 KB
  s.Step(12);
  EXPECT_EQ(s.host->log.Count("Could not send State message"), 1u);
  // What remains is the host's own client. The check after it shows that the remote client has
  // noticed the closing too.
  EXPECT_EQ(s.host->Server().Connections().size(), 1u);
  EXPECT_FALSE(s.clients[0]->Client().Active());
}

}  // namespace
}  // namespace tamo::engine::nettest
