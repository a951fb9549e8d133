#pragma once

#include <cstdint>

#include "engine/math/Vector3.h"

namespace tamo::engine {

// A handle to an agent of a Crowd: slot index plus the slot's generation. The zero id is
// null; an id whose agent was removed reads as missing, even after its slot is reused.
struct AgentId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 only for the null id

  bool IsNull() const { return generation == 0; }
  explicit operator bool() const { return !IsNull(); }
  bool operator==(const AgentId&) const = default;
};

// How well an agent steers around others; higher costs more per update.
enum class AvoidanceQuality : std::uint8_t { None, Low, Medium, Good, High };

struct AgentParams {
  float radius = 0.5f;
  float height = 2.0f;
  float maxSpeed = 3.5f;         // metres per second
  float maxAcceleration = 8.0f;  // metres per second squared
  float angularSpeed = 120.0f;   // degrees per second the facing turns, when rotation is updated
  // The agent counts as arrived, and stops, once its remaining path is this short.
  float stoppingDistance = 0.1f;
  float separationWeight = 2.0f;  // how hard it keeps apart from the agents around it
  AvoidanceQuality avoidance = AvoidanceQuality::Good;
};

struct CrowdDef {
  int maxAgents = 128;
  float maxAgentRadius = 1.0f;  // agents with a larger radius are refused
  // Half sizes of the box within which positions and destinations are snapped onto the mesh.
  Vector3 searchExtents{2, 4, 2};
};

}  // namespace tamo::engine
