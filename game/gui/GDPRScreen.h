#pragma once

#include "engine/scene/Component.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo::UGUI {

// The data-consent screen put up at the first start. Its buttons answer through the
// "GDPRConsent" command, which removes the screen.
class GDPRScreen : public engine::Behaviour {
 public:
  static GDPRScreen* Instance(engine::Runtime& runtime);

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace tamo::UGUI
