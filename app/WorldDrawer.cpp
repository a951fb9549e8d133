/*
 * Draws the room from above as flat sprites. Load fills the sprite lookups and atlases once;
 * RecordStep then copies positions, headings and playing particle systems after each simulation
 * step, and Draw turns them into quads for one screen frame. Moving objects and sparks are blended
 * between the last two recorded steps by alpha, while walls and decals are read from the runtime
 * at draw time. The pose history and the kind table share the owner's packed id as their key, so
 * an object's pose and its look are found together.
 */
#include "app/WorldDrawer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/animation/ParticleSystem.h"
#include "engine/core/Runtime.h"
#include "engine/ecs/World.h"
#include "engine/physics/Colliders.h"
#include "engine/render/RenderOptions.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSystem.h"
#include "game/enemies/EnemyBase.h"
#include "game/enemies/Enemy_Boss.h"
#include "game/enemies/Enemy_Cardboardbox.h"
#include "game/enemies/Enemy_Exploder.h"
#include "game/enemies/Enemy_Firehydrant.h"
#include "game/enemies/Hybrid_DestroyMe.h"
#include "game/player/CameraController.h"
#include "game/player/CameraLens.h"
#include "game/player/PlayerController.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/BulletImpact.h"
#include "game/projectiles/SpriteDecal.h"
#include "game/settings/PreferencesKeys.h"

namespace tamo::app {

namespace {

using engine::Vector2;
using engine::Vector3;

// Heading about the vertical axis: 0 along +z, growing towards +x.
float YawOf(const engine::Transform& transform) {
  // A forward of (1, 0, 0) gives atan2(1, 0), a quarter turn; x is passed before z because the
  // angle is measured from +z.
  Vector3 forward = transform.Forward();
  return std::atan2(forward.x, forward.z);
}

// Finds components by type and passes on only the active and enabled ones, so a disabled object is
// neither recorded nor drawn.
template <typename T, typename Each>
void ForEachActive(engine::Runtime& runtime, Each each) {
  for (T* component : runtime.FindObjectsOfType<T>())
    if (component->IsActiveAndEnabled()) each(*component);
}

// The casts are tried in order and the first match wins, so a type derived from another one listed
// here must be tested before it. An enemy that matches none is drawn as a grunt.
WorldDrawer::Kind EnemyKind(const EnemyBase& enemy) {
  using Kind = WorldDrawer::Kind;
  if (dynamic_cast<const Enemy_Boss*>(&enemy)) return Kind::Boss;
  if (dynamic_cast<const Enemy_Exploder*>(&enemy)) return Kind::Exploder;
  if (dynamic_cast<const Enemy_Firehydrant*>(&enemy)) return Kind::Hydrant;
  if (dynamic_cast<const Enemy_Cardboardbox*>(&enemy)) return Kind::Box;
  return Kind::Grunt;
}

// Prefers the lens held by the camera controller and falls back to the first active one found;
// null when there is none.
const CameraLens* LiveLens(engine::Runtime& runtime) {
  if (CameraControllerBase* rig = CameraControllerBase::Instance(runtime))
    if (const CameraLens* lens = rig->MyCamera.Get(); lens && lens->IsActiveAndEnabled()) return lens;
  for (CameraLens* lens : runtime.FindObjectsOfType<CameraLens>())
    if (lens->IsActiveAndEnabled()) return lens;
  return nullptr;
}

}  // namespace

// With a live lens its own view is used and `fallback` is ignored. Otherwise the top-down view is
// built for `screen`, whatever size `fallback` carries, and the UI gets a matching projector so
// that what it places over the world lines up with the drawn room.
engine::WorldView CameraView(engine::Runtime& runtime, Vector2 screen, const engine::TopDownView& fallback) {
  if (const CameraLens* lens = LiveLens(runtime)) return {lens->View(), screen};
  engine::WorldView view(engine::TopDownView{fallback.center, fallback.unitsHigh, screen});
  engine::Ui(runtime).SetProjector(std::make_shared<engine::CameraProjector>(view.Camera(), view.Screen()));
  return view;
}

bool WorldDrawer::Load(const std::filesystem::path& contentRoot, engine::RenderBackend& backend,
                       std::string& error) {
  std::filesystem::path index = contentRoot / "art" / "sprites.json";
  std::optional<engine::SpriteAtlas> atlas = engine::LoadSpriteAtlas(index, error);
  if (!atlas) return false;
  // Pairs a sprite name with the field that receives its rectangle, so the lookup and its error
  // message are written once for the whole list.
  struct Need {
    const char* sprite;
    engine::UvRect* uv;
  };
  auto look = [this](Kind kind) -> Look& { return _looks[static_cast<int>(kind)]; };
  std::vector<Need> needs = {{"player", &look(Kind::Player).uv},
                             {"grunt", &look(Kind::Grunt).uv},
                             {"boss", &look(Kind::Boss).uv},
                             {"exploder", &look(Kind::Exploder).uv},
                             {"hydrant", &look(Kind::Hydrant).uv},
                             {"box", &look(Kind::Box).uv},
                             {"swarm", &look(Kind::Swarm).uv},
                             {"bullet_player", &look(Kind::PlayerBullet).uv},
                             {"bullet_enemy", &look(Kind::EnemyBullet).uv},
                             {"impact", &look(Kind::Impact).uv},
                             {"spark", &_spark},
                             {"wall", &_wall},
                             {"floor", &_floor}};
  for (const char* material : {"decals/splat1", "decals/splat2", "decals/splat3"})
    needs.push_back({material, &_decals[material]});
  // A missing sprite in the main atlas fails the whole load, unlike a problem with the second
  // palette below, which only leaves a warning.
  for (const Need& need : needs) {
    std::optional<engine::UvRect> uv = atlas->Uv(need.sprite);
    if (!uv) {
      error = fmt::format("{}: no sprite '{}'", index.string(), need.sprite);
      return false;
    }
    *need.uv = *uv;
  }
  // Indexed by the integer value of Kind, in world units. A new kind needs its size inserted at
  // the same position, or the later kinds shift to wrong sizes and the loop reads past the end of
  // the array.
  const float sizes[] = {1.3f, 1.3f, 3.2f, 1.4f, 1.3f, 1.4f, 0.8f, 0.5f, 0.6f, 0.9f};
  for (int kind = 0; kind < static_cast<int>(Kind::Count); ++kind) _looks[kind].size = sizes[kind];
  // Both slots start with the usual atlas, so the second palette has something to draw with even
  // if its own image can't be used.
  _atlas[0] = _atlas[1] = backend.CreateAtlas(atlas->image);

  // The second palette shares the first one's layout, so only its image is taken.
  std::string twinError;
  std::optional<engine::SpriteAtlas> twin =
      engine::LoadSpriteAtlas(contentRoot / "art" / "sprites_colourblind.json", twinError);
  // The rectangles looked up above are reused for the twin, which works only if both images have
  // the same size.
  if (twin && (twin->image.width != atlas->image.width || twin->image.height != atlas->image.height))
    twinError = fmt::format("{}: its image is not the size of {}'s",
                            (contentRoot / "art" / "sprites_colourblind.json").string(), index.string());
  if (twinError.empty())
    _atlas[1] = backend.CreateAtlas(twin->image);
  else
    _warning = twinError + "; the colour-blind palette draws the usual sprites";
  return true;
}

void WorldDrawer::RecordStep(engine::Runtime& runtime) {
  // Opens a new step in the history; the poses recorded below belong to it, so this must come
  // before the first record.
  _history.BeginStep();
  auto record = [this](const engine::Component& component, Kind kind) {
    std::uint64_t key = component.Owner().Id().Packed();
    const engine::Transform& transform = component.GetTransform();
    _history.Record(key, {transform.Position(), YawOf(transform)});
    _kinds[key] = kind;
  };
  ForEachActive<PlayerController>(runtime, [&](PlayerController& p) { record(p, Kind::Player); });
  ForEachActive<EnemyBase>(runtime, [&](EnemyBase& e) { record(e, EnemyKind(e)); });
  ForEachActive<Hybrid_DestroyMe>(runtime, [&](Hybrid_DestroyMe& s) { record(s, Kind::Swarm); });
  ForEachActive<Bullet>(runtime, [&](Bullet& b) {
    record(b, b.Owner().Tag() == "Player" ? Kind::PlayerBullet : Kind::EnemyBullet);
  });
  ForEachActive<BulletImpact>(runtime, [&](BulletImpact& i) { record(i, Kind::Impact); });
  // Kinds whose key no longer has a pose in the history are dropped. Without this the table would
  // keep an entry for each bullet and enemy that ever existed.
  std::erase_if(_kinds, [this](const auto& item) {
    engine::Pose unused;
    return !_history.Sample(item.first, 0, unused);
  });

  // Shifts the latest step's time into the older slot, so the pair spans the same two steps that
  // the poses are blended between.
  _stepTime[0] = _stepTime[1];
  _stepTime[1] = runtime.Clock().Time();
  // The bursts are rebuilt from the systems playing now, so one that has stopped disappears with
  // the next step.
  _bursts.clear();
  ForEachActive<engine::ParticleSystem>(runtime, [&](engine::ParticleSystem& system) {
    if (!system.IsPlaying()) return;
    _bursts.push_back({system.GetTransform().Position(), system.StartTime(), system.duration,
                       system.Owner().Id().Packed() * 131 + system.PlayCount()});
  });
}

void WorldDrawer::Sprite(const engine::WorldView& view, engine::FrameBuilder& frame, int layer,
                         const engine::UvRect& uv, Vector3 at, Vector2 size, float yaw, engine::Color color) {
  engine::DrawQuad quad;
  // Ground reports whether there is a quad to draw; when it returns false nothing is added to the
  // frame.
  if (view.Ground(at, size, yaw, uv, color, quad)) frame.Add(layer, Atlas(), quad);
}

void WorldDrawer::DrawWalls(engine::Runtime& runtime, const engine::WorldView& view,
                            engine::FrameBuilder& frame) {
  // Walls: the top of every solid box in the room; the floor spans them.
  float minX = -10, maxX = 10, minZ = -10, maxZ = 10;
  bool anyWall = false;
  ForEachActive<engine::BoxCollider>(runtime, [&](engine::BoxCollider& box) {
    if (box.isTrigger) return;
    const engine::SceneObject& owner = box.Owner();
    if (owner.GetComponent<PlayerController>() || owner.GetComponent<EnemyBase>() ||
        owner.GetComponent<Bullet>())
      return;
    Vector3 lossy = box.GetTransform().LossyScale();
    Vector3 center = box.GetTransform().TransformPoint(box.center);
    // The absolute scale keeps the extents positive for mirrored objects: a size of 1.5 under a
    // scale of -2 gives 3.
    Vector3 extent{box.size.x * std::abs(lossy.x), box.size.y * std::abs(lossy.y),
                   box.size.z * std::abs(lossy.z)};
    Sprite(view, frame, engine::RenderLayer::Walls, _wall, {center.x, center.y + extent.y / 2, center.z},
           {extent.x, extent.z}, YawOf(box.GetTransform()));
    // The first wall replaces the default bounds, which would otherwise hold the floor at 20 by 20
    // units or more. A single wall centred at x = 5 and 2 wide gives a floor from 4 to 6.
    if (!anyWall) minX = maxX = center.x, minZ = maxZ = center.z;
    anyWall = true;
    minX = std::min(minX, center.x - extent.x / 2), maxX = std::max(maxX, center.x + extent.x / 2);
    minZ = std::min(minZ, center.z - extent.z / 2), maxZ = std::max(maxZ, center.z + extent.z / 2);
  });
  // Added after the walls because their bounds are complete only now; the quad still goes to the
  // Floor layer.
  Sprite(view, frame, engine::RenderLayer::Floor, _floor, {(minX + maxX) / 2, 0, (minZ + maxZ) / 2},
         {maxX - minX, maxZ - minZ}, 0);
}

void WorldDrawer::DrawDecals(engine::Runtime& runtime, const engine::WorldView& view,
                             engine::FrameBuilder& frame) {
  // Decals lie where they fell: nothing to interpolate. The mesh is the unit quad; the
  // material picks the splat (an unknown one draws the first).
  runtime.Ecs().Each<const SpriteDecal>([&](engine::Entity, const SpriteDecal& decal) {
    // Falling back to begin() needs a non-empty table, so Load must have succeeded before anything
    // is drawn.
    auto material = _decals.find(decal.material);
    const engine::UvRect& uv = material != _decals.end() ? material->second : _decals.begin()->second;
    // The decal's own x axis lies on the ground; its turn about the vertical is the yaw.
    Vector3 right = decal.rotation * Vector3::Right();
    // For a quarter turn that takes the x axis to (0, 0, -1), this is atan2(1, 0), the same
    // quarter turn YawOf gives for a forward along +x.
    Sprite(view, frame, engine::RenderLayer::Decals, uv, decal.position, {decal.scale, decal.scale},
           std::atan2(-right.z, right.x));
  });
}

void WorldDrawer::DrawParticles(float alpha, const engine::WorldView& view, engine::FrameBuilder& frame) {
  // Game time at the drawn moment: with steps at 2.00 and 2.02 s and an alpha of 0.25 it is 2.005
  // s, so sparks move smoothly between steps as the sprites do.
  const double now = _stepTime[0] + (_stepTime[1] - _stepTime[0]) * static_cast<double>(alpha);
  for (const engine::ParticleBurst& burst : _bursts) {
    _sparks.clear();
    burst.SparksAt(now, _sparks);
    for (const engine::ParticleBurst::Spark& spark : _sparks)
      Sprite(view, frame, engine::RenderLayer::Effects, _spark, spark.position, {spark.size, spark.size}, 0,
             {1, 1, 1, spark.alpha});
  }
}

void WorldDrawer::Draw(engine::Runtime& runtime, float alpha, const engine::WorldView& view,
                       engine::FrameBuilder& frame) {
  // The preference is read for each frame, so a change of palette shows at once without loading
  // anything again.
  bool colourBlind = ReadBool(runtime.Prefs(), PreferencesKeys::ColourBlindPalette);
  engine::Rendering(runtime).colourBlind = colourBlind;
  _palette = colourBlind ? 1 : 0;
  // The load problem is logged only when the palette is really asked for, and once, not with every
  // frame.
  if (colourBlind && !_warning.empty() && !_warned) {
    runtime.Log().Write(engine::LogType::Error, _warning);
    _warned = true;
  }
  DrawWalls(runtime, view, frame);
  DrawDecals(runtime, view, frame);
  for (const auto& [key, kind] : _kinds) {
    engine::Pose pose;
    // An object without a pose to sample at this alpha is left out of the frame.
    if (!_history.Sample(key, alpha, pose)) continue;
    const Look& look = _looks[static_cast<int>(kind)];
    int layer = engine::RenderLayer::Characters;
    float length = 1;
    if (kind == Kind::PlayerBullet || kind == Kind::EnemyBullet) layer = engine::RenderLayer::Bullets;
    // The factor stretches the sprite along its heading, so a player's bullet is drawn twice as
    // long as it is wide.
    if (kind == Kind::PlayerBullet) length = 2;
    if (kind == Kind::Impact) layer = engine::RenderLayer::Effects;
    Sprite(view, frame, layer, look.uv, pose.position, {look.size, look.size * length}, pose.yaw);
  }
  DrawParticles(alpha, view, frame);
}

}  // namespace tamo::app
