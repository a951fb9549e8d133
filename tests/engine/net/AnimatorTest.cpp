// Animation triggers fired through the networked animator, across a host and its clients.
#include <map>

#include "engine/animation/Animator.h"
#include "engine/net/NetworkAnimator.h"
#include "tests/engine/net/NetTestSupport.h"

namespace tamo::engine::nettest {
namespace {

inline constexpr const char* kEnemyAsset = "fedcba9876543210fedcba9876543210";

// Idle, then "attack" or "Dead" from any state; each clip reports "begin" once as it starts.
std::shared_ptr<const AnimatorController> EnemyController() {
  auto controller = std::make_shared<AnimatorController>();
  controller->name = "Enemy";
  for (const char* trigger : {"attack", "Dead"})
    controller->parameters.push_back({trigger, AnimatorHash(trigger), AnimatorParameterType::Trigger, 0});
  for (const char* state : {"Idle", "Attack", "Dead"}) {
    AnimatorState clip{state, AnimatorHash(state), 2.f, false, 1.f, {}};
    clip.events.push_back({0.f, std::string("begin ") + state});
    controller->states.push_back(clip);
  }
  controller->transitions.push_back({-1, 1, {{0, ConditionMode::If, 0}}, {}});
  controller->transitions.push_back({-1, 2, {{1, ConditionMode::If, 0}}, {}});
  return controller;
}

// What one device's copy of the enemy has played.
struct Played {
  std::vector<std::string> events;
};

SceneObject* MakeEnemy(Runtime& runtime, std::map<Animator*, Played>& played) {
  Runtime::Scope scope(runtime);
  SceneObject* object = runtime.CreateObject("Enemy");
  object->AddComponent<NetworkIdentity>()->assetId = kEnemyAsset;
  auto* animator = object->AddComponent<Animator>();
  animator->SetController(EnemyController());
  animator->AddEventListener(
      [&played, animator](const AnimationEvent& e) { played[animator].events.push_back(e.name); });
  object->AddComponent<NetworkAnimator>();
  return object;
}

struct AnimatorSession : Session {
  std::map<Animator*, Played> played;

  explicit AnimatorSession(int clientCount) : Session(clientCount) {
    for (auto& client : clients) Handle(*client);
  }
  void Handle(Device& device) {
    device.Client().RegisterSpawnHandler(kEnemyAsset,
                                         [this, &device](const std::string&, Vector3, Quaternion) {
                                           return MakeEnemy(device.runtime, played);
                                         });
  }
  // The server's enemy, spawned (owned by `owner` when given) and seen by every client.
  NetworkAnimator* SpawnEnemy(NetworkConnection* owner = nullptr) {
    SceneObject* enemy = MakeEnemy(host->runtime, played);
    EXPECT_TRUE(host->Server().Spawn(enemy, owner));
    Step(6);
    return enemy->GetComponent<NetworkAnimator>();
  }
  static Animator* AnimatorOf(Device& device, std::uint32_t netId) {
    NetworkIdentity* identity = device.Client().FindSpawned(netId);
    return identity ? identity->Owner().GetComponent<Animator>() : nullptr;
  }
  std::vector<std::string>& Events(Device& device, std::uint32_t netId) {
    return played[AnimatorOf(device, netId)].events;
  }
};

using Events = std::vector<std::string>;

TEST(NetworkAnimatorSync, ServerTriggerPlaysOnceOnEveryDeviceTheHostIncluded) {
  AnimatorSession s(2);
  s.Join();
  NetworkAnimator* enemy = s.SpawnEnemy();
  std::uint32_t id = enemy->NetId();
  std::vector<Device*> devices{s.host.get(), s.clients[0].get(), s.clients[1].get()};
  for (Device* device : devices) ASSERT_NE(AnimatorSession::AnimatorOf(*device, id), nullptr);

  enemy->SetTrigger("attack");
  EXPECT_TRUE(enemy->GetAnimator()->GetTrigger(Animator::StringToHash("attack")));  // fired here at once
  s.Step(30);
  for (Device* device : devices) {
    SCOPED_TRACE(device == s.host.get() ? "host" : "client");
    Animator* animator = AnimatorSession::AnimatorOf(*device, id);
    EXPECT_TRUE(animator->IsInState("Attack"));
    EXPECT_FALSE(animator->GetTrigger(Animator::StringToHash("attack")));  // consumed, not fired again
    EXPECT_EQ(s.Events(*device, id), (Events{"begin Idle", "begin Attack"}));
  }

  // A reset reaches the clients too: a trigger reset before their animators step never plays.
  enemy->SetTrigger("Dead");
  enemy->ResetTrigger("Dead");
  s.Step(30);
  for (Device* device : devices) EXPECT_TRUE(AnimatorSession::AnimatorOf(*device, id)->IsInState("Attack"));
}

TEST(NetworkAnimatorSync, ClientsWithoutAuthorityCannotFireAndTheOwnerFiresWhenAllowed) {
  AnimatorSession s(2);
  s.Join();
  NetworkConnection* owner = nullptr;
  for (NetworkConnection* connection : s.host->Server().Connections())
    if (!connection->IsLocal() && connection->PlayerIdentity() &&
        connection->PlayerIdentity()->NetId() == s.clients[0]->LocalPlayer()->NetId())
      owner = connection;
  ASSERT_NE(owner, nullptr);
  std::uint32_t id = s.SpawnEnemy(owner)->NetId();
  auto copy = [&](Device& device) {
    return device.Client().FindSpawned(id)->Owner().GetComponent<NetworkAnimator>();
  };

  // Without client authority even the owner is only an observer.
  copy(*s.clients[0])->SetTrigger("attack");
  copy(*s.clients[1])->SetTrigger("attack");
  s.Step(30);
  EXPECT_EQ(s.clients[0]->log.Count("SetTrigger needs the server or the owner"), 1u);
  EXPECT_EQ(s.clients[1]->log.Count("SetTrigger needs the server or the owner"), 1u);
  for (Device* device : {s.host.get(), s.clients[0].get(), s.clients[1].get()})
    EXPECT_TRUE(AnimatorSession::AnimatorOf(*device, id)->IsInState("Idle"));

  // With it, the owner plays at once and the server passes it on; nobody plays it twice. The
  // link is slow so that a trigger coming back to the owner would arrive after it has played.
  LinkConditions slow;
  slow.delay = 0.1;
  s.network.SetConditions(slow);
  for (Device* device : {s.host.get(), s.clients[0].get(), s.clients[1].get()})
    copy(*device)->clientAuthority = true;
  copy(*s.clients[0])->SetTrigger("attack");
  EXPECT_TRUE(AnimatorSession::AnimatorOf(*s.clients[0], id)->GetTrigger(Animator::StringToHash("attack")));
  s.Step(30);
  for (Device* device : {s.host.get(), s.clients[0].get(), s.clients[1].get()}) {
    EXPECT_TRUE(AnimatorSession::AnimatorOf(*device, id)->IsInState("Attack"));
    EXPECT_EQ(s.Events(*device, id), (Events{"begin Idle", "begin Attack"}));
  }
  // The other client still may not.
  copy(*s.clients[1])->SetTrigger("Dead");
  s.Step(30);
  EXPECT_TRUE(AnimatorSession::AnimatorOf(*s.host, id)->IsInState("Attack"));
}

TEST(NetworkAnimatorSync, ForgedTriggerCommandIsRefusedWithoutClientAuthority) {
  AnimatorSession s(1);
  s.Join();
  NetworkConnection* remote = nullptr;
  for (NetworkConnection* connection : s.host->Server().Connections())
    if (!connection->IsLocal()) remote = connection;
  NetworkAnimator* enemy = s.SpawnEnemy(remote);
  // The owner's device sends the command by hand, as a modified client would.
  CallMessage call;
  call.kind = MessageKind::Command;
  call.netId = enemy->NetId();
  call.component = 0;
  call.method = 0;  // CmdSetTrigger
  NetWriter message = EncodeCall(call);
  std::int32_t hash = Animator::StringToHash("Dead");
  message.PackedSigned(hash);
  s.clients[0]->Client().SendToServer(message.Bytes(), Channel::ReliableOrdered);
  s.Step(30);
  EXPECT_EQ(s.host->log.Count("Refused an animation trigger"), 1u);
  EXPECT_TRUE(enemy->GetAnimator()->IsInState("Idle"));
  EXPECT_TRUE(AnimatorSession::AnimatorOf(*s.clients[0], enemy->NetId())->IsInState("Idle"));
}

TEST(NetworkAnimatorSync, SpeedIsReplicatedAndALateJoinerStartsInTheServersState) {
  AnimatorSession s(1);
  s.Join();
  NetworkAnimator* enemy = s.SpawnEnemy();
  enemy->SetTrigger("Dead");
  enemy->SetSpeed(0.5f);
  EXPECT_FLOAT_EQ(enemy->GetAnimator()->Speed(), 0.5f);
  s.Step(12);
  Animator* early = AnimatorSession::AnimatorOf(*s.clients[0], enemy->NetId());
  EXPECT_TRUE(early->IsInState("Dead"));
  EXPECT_FLOAT_EQ(early->Speed(), 0.5f);

  s.clients.push_back(std::make_unique<Device>(s.network, 300));
  s.Handle(*s.clients.back());
  ASSERT_TRUE(s.clients.back()->manager->StartClient());
  for (int f = 0; f < 300 && !s.Joined(); ++f) s.Step();
  ASSERT_TRUE(s.Joined());
  s.Step(6);
  Animator* late = AnimatorSession::AnimatorOf(*s.clients.back(), enemy->NetId());
  ASSERT_NE(late, nullptr);
  EXPECT_TRUE(late->IsInState("Dead"));  // not the default state: the trigger came before it joined
  EXPECT_FLOAT_EQ(late->Speed(), 0.5f);
}

TEST(NetworkAnimatorSync, SpeedBeyondItsRangeIsClampedOnTheServerAndRefusedFromTheWire) {
  AnimatorSession s(1);
  s.Join();
  NetworkAnimator* enemy = s.SpawnEnemy();
  enemy->SetSpeed(1e20f);
  EXPECT_FLOAT_EQ(enemy->Speed(), NetworkAnimator::kMaxSpeed);
  s.Step(12);
  Device& client = *s.clients[0];
  Animator* copy = AnimatorSession::AnimatorOf(client, enemy->NetId());
  EXPECT_FLOAT_EQ(copy->Speed(), NetworkAnimator::kMaxSpeed);
  // A server that sends more anyway: a speed that would make the animator step through its
  // clips for ever.
  NetWriter state = EncodeMessage(StateMessage{enemy->NetId()});
  std::uint64_t behaviours = 1, members = 1;
  float huge = 7e19f;
  state.Packed(behaviours), state.Packed(members), state.Float(huge);
  client.Client().HandleMessage(state.Bytes());
  EXPECT_EQ(client.log.Count("value out of its range"), 1u);
  s.Step(2);
  EXPECT_FLOAT_EQ(copy->Speed(), NetworkAnimator::kMaxSpeed);
}

TEST(NetworkAnimatorSync, WithoutANetworkTriggersDriveTheLocalAnimator) {
  Runtime runtime;
  std::map<Animator*, Played> played;
  auto* enemy = MakeEnemy(runtime, played)->GetComponent<NetworkAnimator>();
  enemy->SetTrigger("attack");
  enemy->SetSpeed(2.f);
  runtime.Step(kStep);
  EXPECT_TRUE(enemy->GetAnimator()->IsInState("Attack"));
  EXPECT_FLOAT_EQ(enemy->Speed(), 2.f);
}

}  // namespace
}  // namespace tamo::engine::nettest
