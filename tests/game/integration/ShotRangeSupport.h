#pragma once

// A shooting range in a fight: client0's player in front of a grunt that neither fires nor
// dies, and the kinds of the messages the host's server hands its transport counted.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <span>

#include "CombatTestSupport.h"
#include "engine/net/NetMessages.h"
#include "engine/net/transport/MemoryTransport.h"

namespace tamo::integrationtest {

class CountingTransport : public engine::MemoryTransport {
 public:
  using MemoryTransport::MemoryTransport;
  engine::SendResult Send(engine::ConnectionId connection, engine::Channel channel,
                          std::span<const std::uint8_t> bytes) override {
    if (std::optional<engine::MessageKind> kind = engine::PeekKind(bytes)) ++sent[*kind];
    return MemoryTransport::Send(connection, channel, bytes);
  }
  std::map<engine::MessageKind, int> sent;
};

struct ShotRange {
  CountingTransport* counter = nullptr;

  // Before the session starts: the host's transport counts.
  void Count(CombatSession& session) {
    session.host->manager->transportFactory = [this, &session](const engine::TransportSettings& settings,
                                                               engine::LogSink& sink) {
      auto transport = std::make_unique<CountingTransport>(session.network, settings, &sink);
      counter = transport.get();
      return transport;
    };
  }
  // Once the fight is on: the players placed, the grunt in front of client0, the count from zero.
  void Open(CombatSession& session) {
    ASSERT_NO_FATAL_FAILURE(session.Spread("client0", {0, 0, -6}));
    Enemy_Grunt* grunt = session.SpawnGrunt({0, 0, -2});
    ASSERT_NE(grunt, nullptr);
    session.host->Do([&] {
      grunt->EquippedWeapon.reset();
      grunt->AllowDamage = false;
    });
    session.Step(30);
    ASSERT_NE(counter, nullptr);
    counter->sent.clear();
  }
};

}  // namespace tamo::integrationtest
