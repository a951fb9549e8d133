#include "game/bots/BotSteering.h"

#include "engine/navigation/NavigationScene.h"

namespace tamo::bots {

using engine::Vector3;

namespace {
// A corner closer than this counts as reached: the next one is where to go.
constexpr float CornerReached = 0.3f;
}  // namespace

Vector3 Flat(Vector3 v) { return Vector3{v.x, 0, v.z}.Normalized(); }

Vector3 DodgeDirection(Vector3 from, const std::vector<IncomingBullet>& bullets) {
  Vector3 away;
  for (const IncomingBullet& bullet : bullets) {
    Vector3 offset{from.x - bullet.position.x, 0, from.z - bullet.position.z};
    const float distance = offset.Magnitude();
    if (distance >= DodgeRadius) continue;
    const float weight = 1 - distance / DodgeRadius;
    const Vector3 heading = Flat(bullet.velocity);
    if (heading.SqrMagnitude() == 0) {
      away = away + Flat(offset) * weight;
      continue;
    }
    const float along = Vector3::Dot(offset, heading);
    if (along <= 0) continue;  // flying away from the bot
    // Off the line of flight, to the side the bot already stands on (either side when on it).
    Vector3 side = offset - heading * along;
    if (side.SqrMagnitude() < 1e-6f) side = Vector3{-heading.z, 0, heading.x};
    away = away + Flat(side) * weight;
  }
  return Flat(away);
}

Vector3 WayTowards(engine::Runtime& runtime, Vector3 from, Vector3 to) {
  to.y = from.y;
  const engine::NavPath path = engine::NavigationScene::Of(runtime).FindPath(from, to);
  if (path.status != engine::NavPathStatus::Invalid)
    for (const Vector3& corner : path.corners)
      if (Vector3::Distance(Vector3{corner.x, from.y, corner.z}, from) > CornerReached)
        return Flat(corner - from);
  return Flat(to - from);
}

}  // namespace tamo::bots
