#include "app/WorldDrawer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/ecs/World.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/SceneObject.h"
#include "game/enemies/EnemyBase.h"
#include "game/enemies/Enemy_Boss.h"
#include "game/player/PlayerController.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/BulletImpact.h"
#include "game/projectiles/SpriteDecal.h"

namespace tamo::app {

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr float kDecalSize = 1.2f;  // world units across at scale 1

// Heading about the vertical axis: 0 along +z, growing towards +x.
float YawOf(const engine::Transform& transform) {
  Vector3 forward = transform.Forward();
  return std::atan2(forward.x, forward.z);
}

template <typename T, typename Each>
void ForEachActive(engine::Runtime& runtime, Each each) {
  for (T* component : runtime.FindObjectsOfType<T>())
    if (component->IsActiveAndEnabled()) each(*component);
}

}  // namespace

bool WorldDrawer::Load(const std::filesystem::path& contentRoot, engine::RenderBackend& backend,
                       std::string& error) {
  std::filesystem::path index = contentRoot / "art" / "sprites.json";
  std::optional<engine::SpriteAtlas> atlas = engine::LoadSpriteAtlas(index, error);
  if (!atlas) return false;
  struct Need {
    const char* sprite;
    engine::UvRect* uv;
  };
  auto look = [this](Kind kind) -> Look& { return _looks[static_cast<int>(kind)]; };
  const Need needs[] = {{"player", &look(Kind::Player).uv},
                        {"grunt", &look(Kind::Grunt).uv},
                        {"boss", &look(Kind::Boss).uv},
                        {"bullet_player", &look(Kind::PlayerBullet).uv},
                        {"bullet_enemy", &look(Kind::EnemyBullet).uv},
                        {"impact", &look(Kind::Impact).uv},
                        {"decal", &_decal},
                        {"wall", &_wall},
                        {"floor", &_floor}};
  for (const Need& need : needs) {
    std::optional<engine::UvRect> uv = atlas->Uv(need.sprite);
    if (!uv) {
      error = fmt::format("{}: no sprite '{}'", index.string(), need.sprite);
      return false;
    }
    *need.uv = *uv;
  }
  look(Kind::Player).size = 1.3f;
  look(Kind::Grunt).size = 1.3f;
  look(Kind::Boss).size = 3.2f;
  look(Kind::PlayerBullet).size = 0.5f;
  look(Kind::EnemyBullet).size = 0.6f;
  look(Kind::Impact).size = 0.9f;
  _atlas = backend.CreateAtlas(atlas->image);
  return true;
}

void WorldDrawer::RecordStep(engine::Runtime& runtime) {
  _history.BeginStep();
  auto record = [this](const engine::Component& component, Kind kind) {
    std::uint64_t key = component.Owner().Id().Packed();
    const engine::Transform& transform = component.GetTransform();
    _history.Record(key, {transform.Position(), YawOf(transform)});
    _kinds[key] = kind;
  };
  ForEachActive<PlayerController>(runtime, [&](PlayerController& p) { record(p, Kind::Player); });
  ForEachActive<EnemyBase>(
      runtime, [&](EnemyBase& e) { record(e, dynamic_cast<Enemy_Boss*>(&e) ? Kind::Boss : Kind::Grunt); });
  ForEachActive<Bullet>(runtime, [&](Bullet& b) {
    record(b, b.Owner().Tag() == "Player" ? Kind::PlayerBullet : Kind::EnemyBullet);
  });
  ForEachActive<BulletImpact>(runtime, [&](BulletImpact& i) { record(i, Kind::Impact); });
  std::erase_if(_kinds, [this](const auto& item) {
    engine::Pose unused;
    return !_history.Sample(item.first, 0, unused);
  });
}

void WorldDrawer::DrawSprite(const engine::TopDownView& view, engine::FrameBuilder& frame, int layer,
                             const Look& look, const engine::Pose& pose, float length) {
  float pixels = look.size * view.PixelsPerUnit();
  // Sprites face up the screen; a heading towards +x turns them clockwise.
  frame.Add(layer, _atlas,
            {view.WorldToScreen(pose.position),
             {pixels, pixels * length},
             -pose.yaw,
             look.uv,
             engine::Color::White()});
}

void WorldDrawer::Draw(engine::Runtime& runtime, float alpha, const engine::TopDownView& view,
                       engine::FrameBuilder& frame) {
  float scale = view.PixelsPerUnit();
  // Walls: every solid box in the room; the floor spans them.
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
    Vector2 size{box.size.x * std::abs(lossy.x) * scale, box.size.z * std::abs(lossy.z) * scale};
    frame.Add(engine::RenderLayer::Walls, _atlas,
              {view.WorldToScreen(center), size, -YawOf(box.GetTransform()), _wall, engine::Color::White()});
    float hx = box.size.x * std::abs(lossy.x) / 2, hz = box.size.z * std::abs(lossy.z) / 2;
    if (!anyWall) minX = maxX = center.x, minZ = maxZ = center.z;
    anyWall = true;
    minX = std::min(minX, center.x - hx), maxX = std::max(maxX, center.x + hx);
    minZ = std::min(minZ, center.z - hz), maxZ = std::max(maxZ, center.z + hz);
  });
  Vector3 floorCenter{(minX + maxX) / 2, 0, (minZ + maxZ) / 2};
  frame.Add(engine::RenderLayer::Floor, _atlas,
            {view.WorldToScreen(floorCenter),
             {(maxX - minX) * scale, (maxZ - minZ) * scale},
             0,
             _floor,
             engine::Color::White()});

  // Decals lie where they fell: nothing to interpolate.
  runtime.Ecs().Each<const SpriteDecal>([&](engine::Entity, const SpriteDecal& decal) {
    float pixels = kDecalSize * decal.scale * scale;
    Vector3 forward = decal.rotation * Vector3::Forward();
    frame.Add(engine::RenderLayer::Decals, _atlas,
              {view.WorldToScreen(decal.position),
               {pixels, pixels},
               -std::atan2(forward.x, forward.z),
               _decal,
               engine::Color::White()});
  });

  for (const auto& [key, kind] : _kinds) {
    engine::Pose pose;
    if (!_history.Sample(key, alpha, pose)) continue;
    const Look& look = _looks[static_cast<int>(kind)];
    switch (kind) {
      case Kind::Player:
      case Kind::Grunt:
      case Kind::Boss:
        DrawSprite(view, frame, engine::RenderLayer::Characters, look, pose);
        break;
      case Kind::PlayerBullet:
        DrawSprite(view, frame, engine::RenderLayer::Bullets, look, pose, 2);
        break;
      case Kind::EnemyBullet:
        DrawSprite(view, frame, engine::RenderLayer::Bullets, look, pose);
        break;
      case Kind::Impact:
        DrawSprite(view, frame, engine::RenderLayer::Effects, look, pose);
        break;
      case Kind::Count:
        break;
    }
  }
}

}  // namespace tamo::app
