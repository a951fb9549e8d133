// The same join and replication over real UDP on 127.0.0.1. Real time passes between
// frames here, so the test polls with a bound and checks behaviour, never timing.
#include <chrono>
#include <thread>

#include "engine/net/transport/EnetTransport.h"
#include "tests/engine/net/NetTestSupport.h"

namespace tamo::engine::nettest {
namespace {

TEST(NetworkOverEnet, HostAndTwoClientsJoinAndReplicateOnLoopback) {
  Session s;
  for (Device* device : {s.host.get(), s.clients[0].get(), s.clients[1].get()}) {
    // Assigned before StartHost and StartClient below, so the whole session runs on this
    // transport. It gets the log by pointer, so the sink has to outlive it.
    device->manager->transportFactory = [](const TransportSettings& settings, LogSink& log) {
      return std::make_unique<EnetTransport>(settings, &log);
    };
    device->manager->listenHost = "127.0.0.1";
    // Port 0 lets the system pick a free port, so the clients' address is read back from the
    // host's transport once it listens.
    device->manager->port = 0;
  }
  ASSERT_TRUE(s.host->manager->StartHost());
  std::string address = s.host->Server().GetTransport()->LocalAddress();
  ASSERT_FALSE(address.empty());
  for (auto& client : s.clients) {
    client->manager->networkAddress = address;
    ASSERT_TRUE(client->manager->StartClient());
  }
  // Steps every device until the condition holds or ten seconds pass. The final call to done()
  // counts a condition that the last step made true.
  auto stepUntil = [&](const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      s.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // let the datagrams cross
    }
    return done();
  };
  ASSERT_TRUE(stepUntil([&] { return s.Joined(); }));

  TestPlayer* first = s.clients[0]->LocalPlayer();
  TestPlayer* onHost = s.host->PlayerWithNetId(first->NetId());
  first->CmdSetName("udp");
  onHost->items.Add(3);
  // One wait covers both directions: the name starts as a command on client 0, the item as a
  // change on the host, and client 1 must see both.
  ASSERT_TRUE(stepUntil([&] {
    TestPlayer* seen = s.clients[1]->PlayerWithNetId(first->NetId());
    return seen && seen->playerName.Get() == "udp" && seen->items.Count() == 1;
  }));
  onHost->health = 12.f;
  ASSERT_TRUE(stepUntil([&] { return first->health.Get() == 12.f; }));
  // The hook recorded 100 while the field now reads 12, so it ran before the new value was stored.
  EXPECT_FLOAT_EQ(first->hooks.back().fieldInside, 100.f);

  s.clients[1]->manager->StopClient();
  ASSERT_TRUE(
      stepUntil([&] { return s.host->Players().size() == 2 && s.clients[0]->Players().size() == 2; }));
}

}  // namespace
}  // namespace tamo::engine::nettest
