/*
 * Checks when a world creates, updates and destroys its systems. Each Recording writes its calls
 * to a shared string log, and the tests compare the whole log, so a missing call shows as clearly
 * as a swapped one. The log is declared before the world because the systems keep a reference to
 * it and still write to it while the world is torn down.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ecs/System.h"
#include "engine/ecs/World.h"
#include "tests/engine/ecs/EcsTestSupport.h"

namespace tamo::engine {
namespace {

struct Counter {
  int value = 0;
};

class Recording : public System {
 public:
  Recording(std::string name, std::vector<std::string>& log) : _name(std::move(name)), _log(log) {}
  void OnCreate(World&) override { _log.push_back("create " + _name); }
  void OnUpdate(World& world, float dt) override {
    _log.push_back("update " + _name);
    // Appends dt as a decimal digit, so the final value spells out the order of the updates. This
    // works for whole values of dt from 0 to 9.
    world.Each<Counter>([&](Entity, Counter& c) { c.value = c.value * 10 + int(dt); });
  }
  void OnDestroy(World&) override { _log.push_back("destroy " + _name); }

 private:
  std::string _name;
  std::vector<std::string>& _log;
};

// Adds another system the first time it runs.
class Spawner : public System {
 public:
  explicit Spawner(std::vector<std::string>& log) : _log(log) {}
  void OnUpdate(World& world, float) override {
    if (!_done) world.Systems().Add<Recording>("late", _log);
    _done = true;
  }

 private:
  std::vector<std::string>& _log;
  bool _done = false;
};

TEST(SystemGroupTest, SystemsRunInTheOrderAddedAndTearDownInReverse) {
  std::vector<std::string> log;
  {
    // The inner scope ends the world's life before the log is compared, which is what puts the
    // destroy entries in it.
    World world;
    Entity e = world.CreateEntity();
    world.Add<Counter>(e);
    world.Systems().Add<Recording>("a", log);
    world.Systems().Add<Recording>("b", log);
    world.Systems().Update(1.0f);
    world.Systems().Update(2.0f);
    // Both systems append the frame's dt: 1, 11, 112, 1122. Running a for both frames before b
    // would give 1212.
    EXPECT_EQ(Read<Counter>(world, e).value, 1122);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"create a", "create b", "update a", "update b", "update a", "update b",
                                           "destroy b", "destroy a"}));
}

TEST(SystemGroupTest, ASystemAddedDuringUpdateRunsFromTheNextFrame) {
  std::vector<std::string> log;
  World world;
  world.Systems().Add<Spawner>(log);
  world.Systems().Update(0.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"create late"}));
  world.Systems().Update(0.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"create late", "update late"}));
  EXPECT_EQ(world.Systems().Count(), 2u);
  EXPECT_NE(world.Systems().Find<Spawner>(), nullptr);
}

}  // namespace
}  // namespace tamo::engine
