#pragma once

#include <random>

#include "engine/physics/PhysicsWorld.h"

namespace tamo::engine::bench_room {

constexpr float kStep = 1.0f / 60;
constexpr float kArea = 100;  // the square [0, 100] x [0, 100]

// The benchmarks' room: static box walls, 4 of them a border round the area and the rest
// at random places, half extents 0.5 to 2.
inline void AddWalls(PhysicsWorld& world, std::mt19937& random, int walls) {
  std::uniform_real_distribution<float> unit(0, 1);
  auto wall = [&](Vector2 center, Vector2 half) {
    BodyDef def;
    def.position = center;
    ColliderDef box;
    box.halfExtents = half;
    world.AddCollider(world.CreateBody(def), box);
  };
  wall({kArea / 2, -0.5f}, {kArea / 2 + 1, 0.5f});
  wall({kArea / 2, kArea + 0.5f}, {kArea / 2 + 1, 0.5f});
  wall({-0.5f, kArea / 2}, {0.5f, kArea / 2 + 1});
  wall({kArea + 0.5f, kArea / 2}, {0.5f, kArea / 2 + 1});
  for (int i = 4; i < walls; ++i)
    wall({unit(random) * kArea, unit(random) * kArea},
         {0.5f + unit(random) * 1.5f, 0.5f + unit(random) * 1.5f});
}

// A character as the game moves players and enemies: a dynamic, damped circle that does not
// turn, moved by velocity.
inline BodyId AddWalker(PhysicsWorld& world, Vector2 position, float radius) {
  BodyDef def;
  def.type = BodyType::Dynamic;
  def.position = position;
  def.fixedRotation = true;
  def.linearDamping = 10;
  ColliderDef circle;
  circle.shape = ShapeType::Circle;
  circle.radius = radius;
  const BodyId body = world.CreateBody(def);
  world.AddCollider(body, circle);
  return body;
}

}  // namespace tamo::engine::bench_room
