/*
 * Drives a host or dedicated server and its clients frame by frame through joining, room changes,
 * quitting and the public address lookup, then checks what each side loaded, heard and showed.
 * Where a test uses both sides, the server starts before any client joins, and the test steps
 * until a condition holds because joins finish over later frames. The sceneLoaded list holds the
 * scene events heard on a device while SceneNames gives the scenes present there, so the two can
 * differ. GUI checks compare recorded calls in order. The address tests hold a worker thread
 * behind a gate, so the test decides when the answer arrives.
 */
#include <future>
#include <thread>

#include "engine/platform/Platform.h"
#include "tests/game/match/NetworkManagerTestSupport.h"

namespace tamo::netmanagertest {
namespace {

using engine::LoadSceneMode;

TEST(NetworkManagerLateJoin, AClientJoiningInRoom3GetsRoom3OnTopAndTheServerTellsTheMatchAgain) {
  Session s(1);
  Device& host = *s.host;
  ASSERT_TRUE(host.manager->HostGame());
  ASSERT_TRUE(s.HostInStartRoom());
  // Each room change waits for its load event before the next is requested, so the host passes
  // through Room2 and has settled in Room3 before the client connects.
  s.ServerToNextRoom();
  ASSERT_TRUE(s.StepUntil([&] { return host.SceneLoadedCount("Room2") == 1; }));
  s.ServerToNextRoom();
  ASSERT_TRUE(s.StepUntil([&] { return host.SceneLoadedCount("Room3") == 1; }));
  ASSERT_EQ(host.manager->currentSceneName, "Room3");

  Device& late = *s.clients[0];
  ASSERT_TRUE(late.manager->JoinGame("host"));
  ASSERT_TRUE(s.ClientInRoom(0, "Room3"));
  // The count is 1 after the host's own load and becomes 2 once the late client has the room, so
  // waiting for 2 waits for the repeated event, not for the first one.
  ASSERT_TRUE(s.StepUntil([&] { return host.SceneLoadedCount("Room3") == 2; }));
  // The online scene first, then only the current room, on top of it.
  EXPECT_EQ(late.SceneNames(), (std::vector<std::string>{Online, "Room3"}));
  EXPECT_TRUE(host.RemoteConnection(0)->isReady);
  // Both values are read on the client, which shows that a late joiner also receives the room
  // state built up before it connected.
  EXPECT_EQ(late.Rooms()->currentRoomIndex.Get(), 3);
  EXPECT_EQ(late.Rooms()->previousRoom.Get(), "Room2");
  // The extra frames give a third event time to appear; the count must stay at 2 and the server
  // must stay in Room3.
  s.Step(60);
  EXPECT_EQ(host.SceneLoadedCount("Room3"), 2u);
  EXPECT_EQ(host.manager->currentSceneName, "Room3");
}

TEST(NetworkManagerLateJoin, AClientJoiningWhileOnlyTheOnlineSceneIsThereGetsNoRoom) {
  World world;
  world.slots.clear();  // the server never gets past the online scene
  Session s(1, world);
  ASSERT_TRUE(s.host->manager->HostGame());
  s.Step(30);
  ASSERT_EQ(s.host->sceneLoaded, (std::vector<std::string>{Online}));
  ASSERT_TRUE(s.clients[0]->manager->JoinGame("host"));
  ASSERT_TRUE(s.ClientInRoom(0, Online));
  s.Step(60);
  EXPECT_EQ(s.clients[0]->SceneNames(), (std::vector<std::string>{Online}));
  // Still one entry after the join: the event is repeated for a late client in a room, as in the
  // Room3 test, but not for one that has only the online scene.
  EXPECT_EQ(s.host->sceneLoaded, (std::vector<std::string>{Online}));
}

struct DedicatedCase {
  const char* name;
  // Used both as the manager's threshold and as the number of clients in the session, so the last
  // client to join is the one that completes it.
  int minClients;
};

// GoogleTest finds this overload by argument type and prints the case name in failure output
// instead of the raw bytes of the struct.
void PrintTo(const DedicatedCase& c, std::ostream* os) { *os << c.name; }

class NetworkManagerDedicated : public ::testing::TestWithParam<DedicatedCase> {};

TEST_P(NetworkManagerDedicated, WaitsForItsRemoteClientsBeforeTheMatchHearsOfAScene) {
  const int needed = GetParam().minClients;
  Session s(needed);
  Device& server = *s.host;
  server.manager->dedicatedServerMinClients = needed;
  ASSERT_TRUE(server.manager->StartDedicatedServer());
  EXPECT_FALSE(server.manager->IsLocalHost());
  s.Step(120);
  // Loaded, but nobody to play: no event and no room yet.
  EXPECT_EQ(server.SceneNames(), (std::vector<std::string>{Online}));
  EXPECT_TRUE(server.sceneLoaded.empty());

  // Joins all clients but one. With needed = 1 the body never runs; with needed = 2 only client 0
  // joins, and the server must stay silent although that client has reached the online scene.
  for (int i = 0; i + 1 < needed; ++i) {
    ASSERT_TRUE(s.clients[static_cast<size_t>(i)]->manager->JoinGame("host"));
    ASSERT_TRUE(s.ClientInRoom(static_cast<size_t>(i), Online));
  }
  s.Step(60);
  EXPECT_TRUE(server.sceneLoaded.empty());

  Device& last = *s.clients.back();
  ASSERT_TRUE(last.manager->JoinGame("host"));
  ASSERT_TRUE(s.StepUntil([&] { return server.SceneLoadedCount("Room1") == 1; }));
  // The withheld event for the online scene comes first and the room follows, so no event was lost
  // during the wait.
  EXPECT_EQ(server.sceneLoaded, (std::vector<std::string>{Online, "Room1"}));
  EXPECT_EQ(server.SceneNames(), (std::vector<std::string>{Online, "Room1"}));
  for (size_t i = 0; i < s.clients.size(); ++i) {
    ASSERT_TRUE(s.ClientInRoom(i, "Room1")) << i;
    EXPECT_TRUE(server.RemoteConnection(i)->isReady) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Clients, NetworkManagerDedicated,
                         ::testing::Values(DedicatedCase{"OneClient", 1}, DedicatedCase{"TwoClients", 2}),
                         [](const ::testing::TestParamInfo<DedicatedCase>& param) {
                           // GoogleTest requires these suffixes to be unique and made of letters,
                           // digits or underscores, which a new case name must respect.
                           return std::string(param.param.name);
                         });

TEST(NetworkManagerGui, HostingAndJoiningShowTheLoadingScreen) {
  Session s(1);
  GuiRecorder hostGui, clientGui;
  hostGui.Attach(s.host->runtime, s.host->listener, nullptr);
  clientGui.Attach(s.clients[0]->runtime, s.clients[0]->listener, nullptr);
  ASSERT_TRUE(s.host->manager->HostGame());
  ASSERT_TRUE(s.clients[0]->manager->JoinGame("host"));
  EXPECT_GE(hostGui.Count("ShowLoading"), 1u);
  // No frame is stepped between the join and this check, so the loading screen must be requested
  // within JoinGame itself, and exactly once on the client.
  EXPECT_EQ(clientGui.calls, (std::vector<std::string>{"ShowLoading"}));
}

TEST(NetworkManagerGui, LosingTheServerReturnsToTheMainMenuWithTheMessage) {
  Session s(2);
  GuiRecorder withGui, withoutGui;
  withGui.Attach(s.clients[0]->runtime, s.clients[0]->listener, nullptr);
  withoutGui.Attach(s.clients[1]->runtime, nullptr, nullptr);  // no GUI manager on that device
  ASSERT_TRUE(s.host->manager->HostGame());
  for (auto& client : s.clients) ASSERT_TRUE(client->manager->JoinGame("host"));
  ASSERT_TRUE(s.HostInStartRoom());
  ASSERT_TRUE(s.ClientInRoom(0, "Room1"));
  // Drops the calls recorded while joining, so the exact comparison below covers only what the
  // disconnect caused.
  withGui.calls.clear();

  s.host->manager->QuitToMenu();  // the host stops
  EXPECT_FALSE(s.host->manager->isNetworkActive());
  // The host is down as soon as QuitToMenu returns, but the clients notice only while frames are
  // stepped, so both are awaited before the calls are compared.
  ASSERT_TRUE(
      s.StepUntil([&] { return !s.clients[0]->Client().Active() && !s.clients[1]->Client().Active(); }));
  EXPECT_EQ(withGui.calls, (std::vector<std::string>{"MainMenu", "HideLoading",
                                                     "Message basicmessage [Disconnecet from:\nhost] 5"}));
  // This recorder was never cleared, so the check covers joining as well as losing the server.
  EXPECT_TRUE(withoutGui.calls.empty());
}

TEST(NetworkManagerGui, AFailedConnectionReturnsToTheMainMenu) {
  Session s(1);
  GuiRecorder gui;
  gui.Attach(s.clients[0]->runtime, s.clients[0]->listener, nullptr);
  // Joining succeeds here because the call only begins the attempt; the failure shows up later,
  // when stepping turns the client inactive.
  ASSERT_TRUE(s.clients[0]->manager->JoinGame("nobody"));
  ASSERT_TRUE(s.StepUntil([&] { return !s.clients[0]->Client().Active(); }));
  // Stops the test before the two indexed reads below if fewer calls were recorded.
  ASSERT_GE(gui.calls.size(), 2u);
  EXPECT_EQ(gui.calls[0], "ShowLoading");
  EXPECT_EQ(gui.calls[1], "MainMenu");
  EXPECT_EQ(s.clients[0]->manager->networkAddress, "nobody");
}

TEST(NetworkManagerQuit, QuitToMenuStopsTheHostOnTheHostAndTheClientOnAClient) {
  Session s(1);
  ASSERT_TRUE(s.host->manager->HostGame());
  ASSERT_TRUE(s.clients[0]->manager->JoinGame("host"));
  ASSERT_TRUE(s.HostInStartRoom());
  ASSERT_TRUE(s.ClientInRoom(0, "Room1"));

  // The client quits first, while the host is still running, so the checks can tell leaving a
  // match from ending it. In the opposite order the client would lose its connection anyway.
  s.clients[0]->manager->QuitToMenu();
  EXPECT_FALSE(s.clients[0]->manager->isNetworkActive());
  EXPECT_EQ(s.clients[0]->manager->loadSceneMode, LoadSceneMode::Single);
  s.Step(10);
  EXPECT_TRUE(s.host->Server().Active());  // only the client left
  EXPECT_TRUE(s.host->Client().Active());

  s.host->manager->QuitToMenu();
  EXPECT_FALSE(s.host->Server().Active());
  EXPECT_FALSE(s.host->Client().Active());
  EXPECT_EQ(s.host->manager->loadSceneMode, LoadSceneMode::Single);
  EXPECT_EQ(s.host->manager->onlineScene, Online);
  EXPECT_TRUE(s.host->manager->IsLocalHost());  // set once, never cleared
}

TEST(NetworkManagerQuit, StoppingTheServerUnregistersTheCurrentRoomsStartPositions) {
  Session s(0);
  ASSERT_TRUE(s.host->manager->HostGame());
  ASSERT_TRUE(s.HostInStartRoom());
  // These references turn false once their object is destroyed, which the end of the test relies
  // on. Raw pointers would dangle after the room is unloaded.
  std::vector<engine::Ref<Networking::TamoNetworkStartPosition>> starts;
  for (auto* start : s.host->StartsOf("Room1")) starts.emplace_back(start);
  ASSERT_EQ(starts.size(), 2u);
  for (const auto& start : starts) ASSERT_TRUE(start->registered());
  std::vector<std::string> unregistered;
  s.host->Do([&] {
    GameEvent::RegisterToEvent("UnRegister Start Positions",
                               EventCallback(s.host->listener, "record", [&](const std::any& args) {
                                 // The pointer form of any_cast gives null on a type mismatch
                                 // instead of throwing, so an unexpected argument is recorded as
                                 // "?" and fails the comparison below.
                                 const std::string* name = std::any_cast<std::string>(&args);
                                 unregistered.push_back(name ? *name : "?");
                               }));
  });
  s.Step(1);
  // A deliberately different value, so finding the online scene's name again after StopServer
  // proves that stopping restores it.
  s.host->manager->onlineScene = "Elsewhere";
  s.host->manager->StopServer();
  EXPECT_EQ(s.host->manager->onlineScene, Online);
  EXPECT_EQ(s.host->manager->loadSceneMode, LoadSceneMode::Single);
  s.Step(2);
  // Exactly one event, naming the room and not the online scene beneath it.
  EXPECT_EQ(unregistered, (std::vector<std::string>{"Room1"}));
  // The room goes with the session, and its points with it.
  for (const auto& start : starts) EXPECT_FALSE(start);
  EXPECT_TRUE(s.host->manager->startPositions().empty());
}

TEST(NetworkManagerQuit, QuittingTheProgramEndsTheManagersRoutines) {
  Session s(1);
  Device& server = *s.host;
  ASSERT_TRUE(server.manager->StartDedicatedServer());
  s.Step(60);  // the ready wait is under way, waiting for a client
  server.runtime.Device().NotifyQuitting();
  // This client would normally end the wait. It still reaches the online scene, so networking runs
  // on and the silence checked below comes from the ended routine.
  ASSERT_TRUE(s.clients[0]->manager->JoinGame("host"));
  ASSERT_TRUE(s.ClientInRoom(0, Online));
  s.Step(120);
  EXPECT_TRUE(server.sceneLoaded.empty());
  EXPECT_EQ(server.SceneNames(), (std::vector<std::string>{Online}));
}

// --- the public address ------------------------------------------------------------

// Answers a request only when the test opens the gate. Shared with the worker, which
// may outlive a failed test.
struct GatedAnswer {
  std::promise<void> gate;
  // Members are initialized in declaration order, so the gate must stay declared above this
  // future, just as started must stay above startedUrl.
  std::shared_future<void> opened{gate.get_future().share()};
  std::promise<std::string> started;  // the address asked for, once the worker runs
  std::future<std::string> startedUrl{started.get_future()};
  engine::WebResponse answer;
  // Atomic because the worker increments it while the test thread reads it.
  std::atomic<int> asked{0};

  static engine::WebFetcher Fetcher(const std::shared_ptr<GatedAnswer>& service) {
    // Capturing the shared pointer by value keeps the gate and the answer alive for as long as the
    // fetcher or a running request holds it. The limits and the flag are ignored, so only the gate
    // ends the wait.
    return [service](const std::string& address, const engine::WebRequestLimits&, const std::atomic<bool>&) {
      // A promise can be set only once and throws the second time, so only the first request
      // reports its address; later ones are just counted.
      if (service->asked++ == 0) service->started.set_value(address);
      service->opened.wait();
      return service->answer;
    };
  }
};

struct AddressCase {
  const char* name;
  bool ok;
  const char* body;
  const char* label;  // empty: the label is left alone
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class NetworkManagerPublicAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(NetworkManagerPublicAddress, IsAskedWhenTheClientConnectsWithoutHoldingAFrame) {
  const AddressCase& c = GetParam();
  Session s(1);
  Device& client = *s.clients[0];
  auto service = std::make_shared<GatedAnswer>();
  // The answer is filled in before the join starts the worker, so both threads never touch it at
  // the same time.
  service->answer.ok = c.ok;
  service->answer.status = c.ok ? 200 : 0;
  service->answer.body = c.body;
  if (!c.ok) service->answer.error = "Could not resolve host";
  client.manager->publicAddressService = "https://address.example/";
  client.manager->publicAddressFetcher = GatedAnswer::Fetcher(service);
  GuiRecorder gui;
  gui.Attach(client.runtime, nullptr, client.listener);

  ASSERT_TRUE(s.host->manager->HostGame());
  ASSERT_TRUE(client.manager->JoinGame("host"));
  ASSERT_TRUE(s.HostInStartRoom());
  // The whole join goes on while the service has not answered.
  ASSERT_TRUE(s.ClientInRoom(0, "Room1"));
  EXPECT_TRUE(client.manager->IsPublicAddressRequestPending());
  // Blocks until the worker is inside the fetcher. From here on, a pending request means one
  // really held at the gate, not a thread that has yet to start.
  EXPECT_EQ(service->startedUrl.get(), "https://address.example/");  // the worker has it, and holds
  s.Step(30);
  EXPECT_TRUE(client.manager->IsPublicAddressRequestPending());
  EXPECT_TRUE(gui.calls.empty());

  service->gate.set_value();
  // The answer comes from a real thread while frames are simulated, so each round yields to let
  // the worker run. The cap of 2000 turns a lost answer into a failed assertion instead of an
  // endless loop.
  for (int f = 0; f < 2000 && client.manager->IsPublicAddressRequestPending(); ++f) {
    s.Step();
    std::this_thread::yield();
  }
  ASSERT_FALSE(client.manager->IsPublicAddressRequestPending());
  EXPECT_EQ(service->asked.load(), 1);
  if (*c.label)
    EXPECT_EQ(gui.calls, (std::vector<std::string>{std::string("Label ") + c.label}));
  else
    EXPECT_TRUE(gui.calls.empty());
  EXPECT_TRUE(client.Client().IsConnected());  // an answer or none, the connection stays
  EXPECT_TRUE(client.Client().IsReady());
}

// Surrounding whitespace is dropped: " 2001:db8::1 " must show as "IP: 2001:db8::1". The last two
// cases are successful fetches whose body is not an address, so success alone must not change the
// label.
INSTANTIATE_TEST_SUITE_P(
    Answers, NetworkManagerPublicAddress,
    ::testing::Values(AddressCase{"IPv4", true, "203.0.113.7\n", "IP: 203.0.113.7"},
                      AddressCase{"IPv6", true, " 2001:db8::1 ", "IP: 2001:db8::1"},
                      AddressCase{"Failed", false, "", ""}, AddressCase{"Empty", true, "  \n", ""},
                      AddressCase{"RichTextIsRefused", true, "<color=red>1.2.3.4</color>", ""},
                      AddressCase{"HtmlPageIsRefused", true, "<html><body>Service down</body></html>", ""}),
    [](const ::testing::TestParamInfo<AddressCase>& param) { return std::string(param.param.name); });

TEST(NetworkManagerPublicAddress, NoServiceSetMeansNoRequest) {
  Session s(1);
  auto service = std::make_shared<GatedAnswer>();
  s.clients[0]->manager->publicAddressFetcher = GatedAnswer::Fetcher(service);  // the address stays empty
  ASSERT_TRUE(s.host->manager->HostGame());
  ASSERT_TRUE(s.clients[0]->manager->JoinGame("host"));
  ASSERT_TRUE(s.ClientInRoom(0, Online));
  EXPECT_FALSE(s.clients[0]->manager->IsPublicAddressRequestPending());
  // A working fetcher is installed and the client has already connected, so a count of zero shows
  // that the request was never made.
  EXPECT_EQ(service->asked.load(), 0);
}

TEST(NetworkManagerPublicAddress, AManagerGoneBeforeTheAnswerLeavesTheWorkerToFinishAlone) {
  Session s(1);
  Device& client = *s.clients[0];
  auto service = std::make_shared<GatedAnswer>();
  service->answer.ok = true;
  service->answer.body = "203.0.113.7";
  client.manager->publicAddressService = "https://address.example/";
  client.manager->publicAddressFetcher = GatedAnswer::Fetcher(service);
  GuiRecorder gui;
  gui.Attach(client.runtime, nullptr, client.listener);
  ASSERT_TRUE(s.host->manager->HostGame());
  ASSERT_TRUE(client.manager->JoinGame("host"));
  ASSERT_TRUE(s.ClientInRoom(0, Online));
  // Makes sure the request is in flight before the manager is destroyed; otherwise the worker
  // might not have started yet.
  service->startedUrl.get();

  client.runtime.Destroy(&client.manager->Owner());
  s.Step(2);
  ASSERT_EQ(TamoNetworkManager::Instance(client.runtime), nullptr);
  // Opened only after the manager is confirmed gone, so the answer arrives with no owner. The
  // worker can still read it through its own share of the service.
  service->gate.set_value();
  s.Step(30);
  EXPECT_TRUE(gui.calls.empty());  // nobody was left to show it
}

}  // namespace
}  // namespace tamo::netmanagertest
