/*
 * Builds a bullet on the server, from a networked pool or as a clone, and spawns it for the
 * network. The order matters: the object must have a Bullet, then its tag, start pose and shot
 * values are written, then InitEntity runs, and only then is it handed to Spawn. Off an active
 * server nothing is made and the result is null.
 */
#include "game/projectiles/BulletSpawn.h"

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/scene/SceneObject.h"
#include "game/core/Debug.h"
#include "game/core/PoolManager.h"
#include "game/projectiles/Bullet.h"

namespace tamo {

namespace {

// A bullet from the device's networked pool of the template, active at once and placed; null
// when the template is not pooled here.
engine::SceneObject* FromPool(engine::Runtime& runtime, const std::string& address, engine::Vector3 position,
                              engine::Quaternion rotation) {
  PoolManager* pools = PoolManager::Instance(runtime);
  if (!pools) return nullptr;
  const engine::ContentTemplate* source = runtime.Content().LoadTemplate(address);
  if (!source || !pools->NetworkedPool(source->assetId)) return nullptr;
  return pools->GetNetworkedPooledObject(position, source->assetId, rotation);
}

}  // namespace

Bullet* SpawnBullet(engine::Runtime& runtime, const engine::AssetRef& bulletTemplate,
                    engine::Vector3 position, engine::Quaternion rotation, const std::string& tag,
                    const std::function<void(Bullet&)>& fill) {
  engine::NetworkSession& session = engine::NetworkSession::Of(runtime);
  if (!session.IsServerActive()) return nullptr;
  // Normalised once, so the object's placement and entityRotation get the same value.
  const engine::Quaternion normalised = engine::Quaternion::Normalize(rotation);
  engine::NetworkServer& server = session.Server();
  engine::SceneObject* object = FromPool(runtime, bulletTemplate.address, position, normalised);
  // Any null from FromPool leads here, so a pool that hands out nothing does not stop the shot.
  if (!object) object = server.InstantiateTemplate(bulletTemplate.address, position, normalised);
  if (!object) return nullptr;
  Bullet* bullet = object->GetComponent<Bullet>();
  if (!bullet) {
    Debug::LogError(runtime, "Bullet template " + bulletTemplate.address + " has no Bullet");
    runtime.Destroy(object);
    return nullptr;
  }
  object->SetTag(tag);
  bullet->entityPosition = position;
  bullet->entityRotation = normalised;
  // Runs after the start pose is written, so it can still change it, and before InitEntity, so the
  // set-up sees the shot's values. The test is needed because calling an empty std::function
  // throws.
  if (fill) fill(*bullet);
  bullet->InitEntity();
  server.Spawn(object);
  return bullet;
}

}  // namespace tamo
