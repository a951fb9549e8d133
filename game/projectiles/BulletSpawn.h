#pragma once

#include <functional>
#include <string>

#include "engine/content/AssetRef.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

class Bullet;

// Server side: fires one bullet of a template, taken from the device's networked pool of it
// when there is one, else cloned. It stands at `position` with the normalised `rotation`,
// carries the shooter's `tag`, has its replicated start set, gets its shot values from
// `fill`, is set up (InitEntity) and spawned on every client. Null (logged) when the
// template does not load or has no Bullet.
Bullet* SpawnBullet(engine::Runtime& runtime, const engine::AssetRef& bulletTemplate,
                    engine::Vector3 position, engine::Quaternion rotation, const std::string& tag,
                    const std::function<void(Bullet&)>& fill);

}  // namespace tamo
