#pragma once

#include <array>

#include "engine/math/Math.h"
#include "engine/render/Sprite.h"
#include "engine/render/TopDownView.h"
#include "engine/ui/Projection.h"

namespace tamo::engine {

// How the world lands on the screen: through a camera (in perspective or not), exactly as
// engine/ui's WorldToScreenPoint puts it, so the UI's world elements sit on what is drawn.
// Flat things (floor, walls, sprites, decals) are quads on a plane whose corners are
// projected one by one: a tilted camera foreshortens them.
class WorldView {
 public:
  WorldView() : WorldView(CameraView{}, {1, 1}) {}
  WorldView(const CameraView& camera, Vector2 screen);
  // Straight down at the ground, `unitsHigh` world units across the screen's height.
  explicit WorldView(const TopDownView& topDown);

  const CameraView& Camera() const { return _camera; }
  Vector2 Screen() const { return _screen; }

  // x and y in pixels from the bottom left; z the distance in front of the camera.
  Vector3 ToScreen(Vector3 world) const;

  // A quad from world corners in order round it (bottom left, bottom right, top right,
  // top left of the sprite); false when a corner is behind the camera or the quad lies
  // wholly off the screen.
  bool Project(const std::array<Vector3, 4>& world, const UvRect& uv, Color color, DrawQuad& out) const;
  // A sprite lying flat on the ground plane at `center`: `size` world units across, its
  // top towards `yaw` (0 along +z, growing towards +x).
  bool Ground(Vector3 center, Vector2 size, float yaw, const UvRect& uv, Color color, DrawQuad& out) const;

 private:
  CameraView _camera;
  Vector2 _screen;
  Vector3 _right, _up, _forward;  // the camera's axes in the world
  float _tanHalf = 0;             // of the vertical field of view
  float _aspect = 1;
  float _vpX = 0, _vpY = 0, _vpWidth = 1, _vpHeight = 1;
};

}  // namespace tamo::engine
