#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "engine/render/AtlasImage.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/PoseHistory.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/TopDownView.h"

namespace tamo::engine {
class Runtime;
}  // namespace tamo::engine

namespace tamo::app {

// Draws the room seen from above: the floor, walls and decals as they stand, and the players,
// enemies, bullets and impacts between their last two simulated poses. It reads the game's
// objects by their types, so the game needs no drawing code of its own.
class WorldDrawer {
 public:
  enum class Kind : std::uint8_t { Player, Grunt, Boss, PlayerBullet, EnemyBullet, Impact, Count };

  // Loads the sprite atlas (art/sprites.json under the content root) into the back end.
  // False, with `error` naming the file, for a missing or damaged atlas or one without a
  // sprite this drawer needs.
  bool Load(const std::filesystem::path& contentRoot, engine::RenderBackend& backend, std::string& error);

  // After each simulation step: where every moving thing is now.
  void RecordStep(engine::Runtime& runtime);
  // The frame's world, at `alpha` between the last two steps.
  void Draw(engine::Runtime& runtime, float alpha, const engine::TopDownView& view,
            engine::FrameBuilder& frame);

  const engine::PoseHistory& History() const { return _history; }
  engine::AtlasId Atlas() const { return _atlas; }

 private:
  struct Look {
    engine::UvRect uv;
    float size = 1;  // world units across
  };
  void DrawSprite(const engine::TopDownView& view, engine::FrameBuilder& frame, int layer, const Look& look,
                  const engine::Pose& pose, float length = 1);

  engine::AtlasId _atlas = 0;
  Look _looks[static_cast<int>(Kind::Count)];
  engine::UvRect _wall, _floor, _decal;
  engine::PoseHistory _history;
  std::unordered_map<std::uint64_t, Kind> _kinds;
};

}  // namespace tamo::app
