#pragma once

#include "engine/math/Math.h"
#include "engine/ui/UiRect.h"

namespace tamo::engine {

// What a camera sees: it stands at `position`, looks along its rotation's forward (+z)
// with +y up, and draws into `viewport` (fractions of the screen).
struct CameraView {
  Vector3 position;
  Quaternion rotation;
  bool orthographic = false;
  float fieldOfView = 60;      // vertical, degrees
  float orthographicSize = 5;  // half the visible height, world units
  Rect viewport{0, 0, 1, 1};
};

// A world point on the screen through that camera: x, y in pixels (origin bottom left),
// z the distance in front of the camera (negative behind it, where x and y mean nothing).
Vector3 WorldToScreenPoint(const CameraView& camera, Vector2 screenSize, Vector3 world);

// Takes world points to the screen; the UI's world-space elements follow through it.
class ScreenProjector {
 public:
  virtual ~ScreenProjector() = default;
  virtual Vector3 WorldToScreenPoint(Vector3 world) const = 0;
};

// A projector through a camera that the owner moves (the game's camera rig each frame).
class CameraProjector : public ScreenProjector {
 public:
  CameraProjector(CameraView view, Vector2 screen) : camera(view), screenSize(screen) {}
  Vector3 WorldToScreenPoint(Vector3 world) const override {
    return engine::WorldToScreenPoint(camera, screenSize, world);
  }

  CameraView camera;
  Vector2 screenSize;
};

}  // namespace tamo::engine
