#include "engine/net/NetComponents.h"

#include "engine/content/ComponentTypes.h"
#include "engine/net/NetworkAnimator.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkTransform.h"

namespace tamo::engine {

void RegisterNetComponents(ComponentTypes& types) {
  // A template's asset id comes from the template itself, a placed object's scene id from
  // its scene: an identity has nothing to author.
  types.Register<NetworkIdentity>("NetworkIdentity");
  types.Register<NetworkTransform>("NetworkTransform")
      .Field("clientAuthority", &NetworkTransform::clientAuthority)
      .Field("sendInterval", &NetworkTransform::sendInterval)
      .Field("interpolationDelay", &NetworkTransform::interpolationDelay)
      .Field("nearDistance", &NetworkTransform::nearDistance)
      .Field("farSendInterval", &NetworkTransform::farSendInterval)
      .Field("settleSeconds", &NetworkTransform::settleSeconds);
  types.Register<NetworkAnimator>("NetworkAnimator")
      .Field("animator", &NetworkAnimator::animator)
      .Field("clientAuthority", &NetworkAnimator::clientAuthority)
      .Field("syncInterval", &NetworkAnimator::syncInterval);
}

}  // namespace tamo::engine
