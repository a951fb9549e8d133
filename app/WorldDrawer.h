#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/AtlasImage.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/PoseHistory.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/TopDownView.h"
#include "engine/render/WorldView.h"

namespace tamo::engine {
class Runtime;
}  // namespace tamo::engine

namespace tamo::app {

// The view the world is drawn through this frame: the camera rig's lens when the scene has
// one (its offset, turn, tilt and zoom from the settings, its shake), else `fallback`, the
// room from straight above. Without a lens the UI is handed the fallback's projection too,
// so its world-following elements keep over what is drawn.
engine::WorldView CameraView(engine::Runtime& runtime, engine::Vector2 screen,
                             const engine::TopDownView& fallback);

// Draws the room: the floor, walls and decals as they stand, and the players, enemies
// (swarms too), bullets, impacts and particles between their last two simulated poses. It
// reads the game's objects by their types, so the game needs no drawing code of its own.
// With the colour-blind palette switched on in the preferences it draws from the second
// atlas, read live.
class WorldDrawer {
 public:
  enum class Kind : std::uint8_t {
    Player,
    Grunt,
    Boss,
    Exploder,
    Hydrant,
    Box,
    Swarm,
    PlayerBullet,
    EnemyBullet,
    Impact,
    Count
  };

  // Loads the sprite atlas (art/sprites.json under the content root) and its colour-blind
  // twin (art/sprites_colourblind.json) into the back end. False, with `error` naming the
  // file, for a missing or damaged atlas or one without a sprite this drawer needs; a
  // missing twin only leaves the usual palette (said in `Warning`, and on the runtime's log
  // when the colour-blind palette is switched on).
  bool Load(const std::filesystem::path& contentRoot, engine::RenderBackend& backend, std::string& error);

  // After each simulation step: where every moving thing is now.
  void RecordStep(engine::Runtime& runtime);
  // The frame's world, at `alpha` between the last two steps.
  void Draw(engine::Runtime& runtime, float alpha, const engine::WorldView& view,
            engine::FrameBuilder& frame);

  const engine::PoseHistory& History() const { return _history; }
  // The atlas this frame draws from (the colour-blind one while it is switched on).
  engine::AtlasId Atlas() const { return _atlas[_palette]; }
  const std::string& Warning() const { return _warning; }

 private:
  struct Look {
    engine::UvRect uv;
    float size = 1;  // world units across
  };
  void Sprite(const engine::WorldView& view, engine::FrameBuilder& frame, int layer, const engine::UvRect& uv,
              engine::Vector3 at, engine::Vector2 size, float yaw,
              engine::Color color = engine::Color::White());
  void DrawWalls(engine::Runtime& runtime, const engine::WorldView& view, engine::FrameBuilder& frame);
  void DrawDecals(engine::Runtime& runtime, const engine::WorldView& view, engine::FrameBuilder& frame);
  void DrawParticles(float alpha, const engine::WorldView& view, engine::FrameBuilder& frame);

  engine::AtlasId _atlas[2] = {0, 0};  // the usual palette, the colour-blind one
  int _palette = 0;
  std::string _warning;
  bool _warned = false;  // the warning goes to the log once, when the palette is first asked for
  Look _looks[static_cast<int>(Kind::Count)];
  engine::UvRect _wall, _floor, _spark;
  std::map<std::string, engine::UvRect, std::less<>> _decals;  // by material
  engine::PoseHistory _history;
  std::unordered_map<std::uint64_t, Kind> _kinds;
  std::vector<engine::ParticleBurst> _bursts;  // playing at the last step
  double _stepTime[2] = {0, 0};                // game time at the last two steps
  std::vector<engine::ParticleBurst::Spark> _sparks;
};

}  // namespace tamo::app
