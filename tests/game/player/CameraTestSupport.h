#pragma once

// A camera rig built in code the way the shipped template hangs it together: a follower
// at the root, the rig under it, the offset, turn, tilt and zoom transforms nested inside,
// and the camera with its shake at the end.

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/player/CameraController.h"
#include "game/player/CameraFollower.h"
#include "game/player/CameraLens.h"
#include "game/player/CameraShake.h"

namespace tamo::cameratest {

struct CodeRig {
  engine::SceneObject* root = nullptr;
  CameraAreaFollower* follower = nullptr;
  CameraController* rig = nullptr;
  Follower* spotlight = nullptr;
  engine::SceneObject* camera = nullptr;
  CameraShake* shake = nullptr;

  explicit CodeRig(engine::Runtime& runtime, CameraSettings defaults = {}) {
    root = runtime.CreateObject("CameraFollower");
    follower = root->AddComponent<CameraAreaFollower>();
    follower->allowTranslate = true;
    engine::SceneObject* rigObject = runtime.CreateObject("CameraRig", root);
    rig = rigObject->AddComponent<CameraController>();
    rig->defaultCameraSettings = defaults;
    rig->cameraFollower = engine::Ref<Follower>(follower);
    engine::SceneObject* parent = rigObject;
    for (engine::Ref<engine::SceneObject>* slot : {&rig->offsetTransform, &rig->horizontalAngleTransform,
                                                   &rig->verticalAngleTransform, &rig->zoomTransform}) {
      parent = runtime.CreateObject("Part", parent);
      *slot = engine::Ref<engine::SceneObject>(parent);
    }
    camera = runtime.CreateObject("MainCamera", parent);
    camera->AddComponent<CameraLens>();
    shake = camera->AddComponent<CameraShake>();
    engine::SceneObject* light = runtime.CreateObject("Spotlight", root);
    spotlight = light->AddComponent<Follower>();
    spotlight->allowTranslate = true;
    rig->spotlightFollower = engine::Ref<Follower>(spotlight);
  }
};

}  // namespace tamo::cameratest
