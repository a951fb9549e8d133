// Cost of one replicated update, and the traffic 200 objects changing one float each
// at the send rate make per client.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "engine/core/Runtime.h"
#include "engine/net/NetMessages.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/net/NetworkState.h"
#include "engine/net/SyncVar.h"
#include "engine/net/transport/MemoryTransport.h"

namespace tamo::engine {
namespace {

constexpr const char* kAsset = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";

// The benchmarks only ever write `speed`; `state` and `label` stay at their initial values, so an
// update carries one changed field out of three.
class Mover : public NetworkBehaviour {
 public:
  SyncVar<float> speed{this, 0.f};
  SyncVar<int> state{this, 0};
  SyncVar<std::string> label{this, std::string("crate")};
};

// Both ends build their object here: the server before spawning, the client in its spawn handler.
// The components have to match on the two sides, because state written from one object is read
// into the other.
SceneObject* MakeMover(Runtime& runtime) {
  SceneObject* object = runtime.CreateObject("Mover");
  object->AddComponent<NetworkIdentity>()->assetId = kAsset;
  object->AddComponent<Mover>();
  return object;
}

void BM_EncodeOneFloatUpdate(benchmark::State& state) {
  Runtime runtime;
  Runtime::Scope scope(runtime);
  auto* identity = MakeMover(runtime)->GetComponent<NetworkIdentity>();
  auto* mover = identity->Owner().GetComponent<Mover>();
  float value = 0;
  for (auto _ : state) {
    // The object is never spawned on a server here, so the benchmark marks it changed itself and
    // clears the mark after each write. Every pass thus encodes a fresh change.
    mover->SetDirtyBit(1);
    mover->speed = value += 1.f;
    NetWriter message = EncodeMessage(StateMessage{7});
    WriteObjectState(*identity, message, false, 1);
    mover->ClearDirty();
    benchmark::DoNotOptimize(message.Bytes().data());
  }
}
BENCHMARK(BM_EncodeOneFloatUpdate);

void BM_DecodeOneFloatUpdate(benchmark::State& state) {
  Runtime runtime;
  Runtime::Scope scope(runtime);
  auto* identity = MakeMover(runtime)->GetComponent<NetworkIdentity>();
  auto* mover = identity->Owner().GetComponent<Mover>();
  mover->SetDirtyBit(1);
  mover->speed = 3.f;
  // Encoded once, ahead of the loop, so that the timing covers decoding alone.
  NetWriter message = EncodeMessage(StateMessage{7});
  WriteObjectState(*identity, message, false, 1);
  for (auto _ : state) {
    // Reading uses the message up, so each pass needs a new reader. It starts at the second byte,
    // where the fields of `StateMessage` are expected.
    NetReader reader(std::span(message.Bytes()).subspan(1), &runtime);
    StateMessage header;
    PendingChanges changes;
    // The order follows the message: header, object state, then the check that nothing is left
    // over. A step that fails skips the ones after it.
    bool ok =
        header.Serialize(reader) && ReadObjectState(*identity, reader, false, changes) && reader.ExpectEnd();
    // `ReadObjectState` hands the changes back as calls to make; running them puts the cost of
    // applying the value into the measurement.
    for (auto& change : changes) change();
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_DecodeOneFloatUpdate);

// A memory transport that counts what it is asked to carry to each connection.
class CountingTransport : public Transport {
 public:
  // Both references are kept, so the network and the map must outlive the transport.
  CountingTransport(MemoryNetwork& network, std::map<std::uint32_t, std::size_t>& counts)
      : _inner(network), _counts(counts) {}
  TransportResult Listen(std::string_view address) override { return _inner.Listen(address); }
  TransportResult Connect(std::string_view address) override { return _inner.Connect(address); }
  void Accept(ConnectionId connection) override { _inner.Accept(connection); }
  // Counts the payload before passing it on, whatever the result of the send. A connection's first
  // send creates its entry at zero.
  SendResult Send(ConnectionId connection, Channel channel, std::span<const std::uint8_t> bytes) override {
    _counts[connection.value] += bytes.size();
    return _inner.Send(connection, channel, bytes);
  }
  void Disconnect(ConnectionId connection) override { _inner.Disconnect(connection); }
  void Close() override { _inner.Close(); }
  // The inner transport queues its events in itself, while the owner polls this object. Each event
  // therefore has to be pushed on here, in the order it came, or the server would see neither
  // joins nor data.
  void Service(double now) override {
    _inner.Service(now);
    TransportEvent event;
    while (_inner.Poll(event)) {
      if (event.type == TransportEvent::Type::Connected) PushConnected(event.connection);
      if (event.type == TransportEvent::Type::Disconnected) PushDisconnected(event.connection, event.reason);
      if (event.type == TransportEvent::Type::Data)
        PushData(event.connection, event.channel, std::move(event.bytes));
    }
  }
  ConnectionState State(ConnectionId connection) const override { return _inner.State(connection); }
  std::string RemoteAddress(ConnectionId connection) const override {
    return _inner.RemoteAddress(connection);
  }
  std::string LocalAddress() const override { return _inner.LocalAddress(); }

 private:
  MemoryTransport _inner;
  std::map<std::uint32_t, std::size_t>& _counts;
};

void BM_BytesPerClient200Objects(benchmark::State& state) {
  constexpr int kObjects = 200;
  constexpr double kStep = 1.0 / 60.0;
  constexpr double kSeconds = 10.0;
  double perClient = 0;
  for (auto _ : state) {
    MemoryNetwork network(5);
    // Declared before the runtimes and so destroyed after them: the server's transport writes into
    // this map.
    std::map<std::uint32_t, std::size_t> sent;
    Runtime server, client;
    server.Log().SetWriter([](const LogEntry&) {});
    client.Log().SetWriter([](const LogEntry&) {});
    std::string error;
    // Only the server's end counts, so the figure is the traffic towards the client.
    NetworkSession::Of(server).Server().Listen(std::make_unique<CountingTransport>(network, sent), "host",
                                               error);
    NetworkClient& remote = NetworkSession::Of(client).Client();
    // Registered before connecting, so that the handler is in place when the first spawn arrives.
    remote.RegisterSpawnHandler(kAsset,
                                [&](const std::string&, Vector3, Quaternion) { return MakeMover(client); });
    remote.Connect(std::make_unique<MemoryTransport>(network), "host", error);
    std::vector<Mover*> movers;
    {
      Runtime::Scope scope(server);
      for (int i = 0; i < kObjects; ++i) {
        SceneObject* object = MakeMover(server);
        NetworkSession::Of(server).Server().Spawn(object);
        movers.push_back(object->GetComponent<Mover>());
      }
    }
    // One simulated second (60 steps of 1/60 s) for the client to join and receive the objects.
    for (int f = 0; f < 60; ++f) {
      server.Step(kStep);
      client.Step(kStep);
    }
    sent.clear();  // the join and the spawns are not the steady state
    // 10 s in steps of 1/60 s make 600 frames.
    int frames = static_cast<int>(kSeconds / kStep);
    for (int f = 0; f < frames; ++f) {
      // Every object, every frame, each its own value (equal ones would go as repeats).
      for (std::size_t i = 0; i < movers.size(); ++i)
        movers[i]->speed = static_cast<float>(f) + 0.001f * static_cast<float>(i);
      server.Step(kStep);
      client.Step(kStep);
    }
    std::size_t total = 0;
    for (auto& [connection, bytes] : sent) total += bytes;
    // Divided by simulated seconds, not by the time the run took. With a single client connected,
    // the sum over the connections is that client's share.
    perClient = static_cast<double>(total) / kSeconds;
    // Without all 200 objects on the client the byte count would describe a different load, so the
    // run is reported as an error.
    if (client.FindObjectsOfType<Mover>().size() != kObjects) state.SkipWithError("objects did not arrive");
  }
  state.counters["bytes_per_s_per_client"] = perClient;
  state.counters["objects"] = kObjects;
}
// One pass is enough, as the result is the byte counter and not the time.
BENCHMARK(BM_BytesPerClient200Objects)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tamo::engine
