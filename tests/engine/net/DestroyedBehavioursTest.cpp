// Destroying a networked behaviour or its object while the session runs, on each device.
#include "tests/engine/net/NetTestSupport.h"

namespace tamo::engine::nettest {
namespace {

inline constexpr const char* kPairAsset = "fedcba9876543210fedcba9876543210";

// Two networked behaviours on one object, so one can go while the other stays.
class Counter : public NetworkBehaviour {
 public:
  SyncVar<int> value{this, 0};
};

class Label : public NetworkBehaviour {
 public:
  SyncVar<std::string> text{this, std::string()};
  Command<std::string> CmdSetText{this, "CmdSetText", &Label::CmdSetTextServer};
  void CmdSetTextServer(std::string value) { text = value; }
};

SceneObject* MakePair(Runtime& runtime, Vector3 position) {
  SceneObject* object = runtime.CreateObject("Pair");
  runtime.DontDestroyOnLoad(object);
  object->GetTransform().SetPosition(position);
  object->AddComponent<NetworkIdentity>()->assetId = kPairAsset;
  object->AddComponent<Counter>();
  object->AddComponent<Label>();
  return object;
}

SceneObject* FindPair(Device& device) { return device.runtime.FindObjectByName("Pair"); }
template <class T>
T* PairPart(Device& device) {
  SceneObject* pair = FindPair(device);
  return pair ? pair->GetComponent<T>() : nullptr;
}

// A host and two clients that all see the pair, owned by client 0.
struct PairSession : Session {
  PairSession() {
    for (Device* device : All())
      device->Client().RegisterSpawnHandler(kPairAsset, [device](const std::string&, Vector3 at, Quaternion) {
        return MakePair(device->runtime, at);
      });
    Join();
    Runtime::Scope scope(host->runtime);
    NetworkConnection* owner = nullptr;
    for (NetworkConnection* connection : host->Server().Connections())
      if (connection->PlayerIdentity() &&
          connection->PlayerIdentity()->NetId() == clients[0]->LocalPlayer()->NetId())
        owner = connection;
    EXPECT_TRUE(host->Server().Spawn(MakePair(host->runtime, {}), owner));
  }
  std::vector<Device*> All() { return {host.get(), clients[0].get(), clients[1].get()}; }
  void SetOnServer(int value, const std::string& text) {
    Runtime::Scope scope(host->runtime);
    if (Counter* counter = PairPart<Counter>(*host)) counter->value = value;
    PairPart<Label>(*host)->text = text;
  }
};

enum class Where { Host, Client };
enum class What { Behaviour, Object };
struct DestroyCase {
  const char* name;
  Where where;
  What what;
};

class DestroyedBehaviours : public ::testing::TestWithParam<DestroyCase> {};

// What goes is gone there; everything else goes on: the other behaviour's changes and
// commands still arrive at their own index, and nothing reads freed memory (the sanitizer
// build sees to that) on the next frames' sends and receives.
TEST_P(DestroyedBehaviours, LeaveEveryDeviceWorkingAndTheRestInStep) {
  const DestroyCase& c = GetParam();
  PairSession s;
  s.Step(20);
  for (Device* device : s.All()) ASSERT_NE(PairPart<Label>(*device), nullptr);
  s.SetOnServer(1, "before");
  s.Step(20);

  Device& where = c.where == Where::Host ? *s.host : *s.clients[1];
  SceneObject* pair = FindPair(where);
  if (c.what == What::Behaviour)
    where.runtime.Destroy(pair->GetComponent<Counter>());
  else
    where.runtime.Destroy(pair);
  s.Step(2);  // carried out at the end of the frame; the next frames send and receive

  // The label still changes (its own message), and the owner's command still reaches it.
  if (PairPart<Label>(*s.host)) {
    s.SetOnServer(2, "after");
    s.Step(20);
    PairPart<Label>(*s.clients[0])->CmdSetText("commanded");
    s.Step(20);
  }
  for (Device* device : s.All()) {
    bool lost = device == &where && c.what == What::Object;
    if (lost || (c.where == Where::Host && c.what == What::Object)) {
      EXPECT_EQ(FindPair(*device), nullptr) << "gone everywhere once the server destroyed it";
      continue;
    }
    ASSERT_NE(PairPart<Label>(*device), nullptr);
    EXPECT_EQ(PairPart<Label>(*device)->text.Get(), "commanded");
    if (device == &where) {
      EXPECT_EQ(PairPart<Counter>(*device), nullptr);
    }
  }
  // A device that lost the counter alone is sent nothing for it from now on.
  if (c.where == Where::Host && c.what == What::Behaviour) {
    for (auto& client : s.clients) EXPECT_EQ(PairPart<Counter>(*client)->value.Get(), 1);
  }
  // A client whose own copy lost it drops what the server still sends for it, with a line.
  if (c.where == Where::Client && c.what == What::Behaviour) {
    EXPECT_EQ(where.log.Count("destroyed here"), 1u);
    EXPECT_EQ(PairPart<Counter>(*s.clients[0])->value.Get(), 2);
  }
  EXPECT_TRUE(where.manager->isNetworkActive());
}

INSTANTIATE_TEST_SUITE_P(Cases, DestroyedBehaviours,
                         ::testing::Values(DestroyCase{"BehaviourOnTheHost", Where::Host, What::Behaviour},
                                           DestroyCase{"BehaviourOnAClient", Where::Client, What::Behaviour},
                                           DestroyCase{"ObjectOnTheHost", Where::Host, What::Object},
                                           DestroyCase{"ObjectOnAClient", Where::Client, What::Object}),
                         [](const ::testing::TestParamInfo<DestroyCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tamo::engine::nettest
