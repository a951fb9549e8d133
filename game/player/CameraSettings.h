#pragma once

#include <string>

#include "engine/math/Vector2.h"

namespace tamo::engine {
class ContentLoader;
}

namespace tamo {

// How the camera rig hangs behind the player: a sideways (x) and depth (y) offset, a turn
// about the up axis, a tilt about the right axis (both in degrees) and the camera's
// distance along its view. Authored as a record (content/records/camera.json); the
// settings panel changes the rig's copy live.
struct CameraSettings {
  engine::Vector2 CameraOffset{0, 0};
  float verticalAngle = 60;
  float horizontalAngle = 0;
  float zoomDistance = 15;

  friend bool operator==(const CameraSettings&, const CameraSettings&) = default;

  // Reads the record at `address` ("records/camera" -> records/camera.json). Every key is
  // optional (an absent one keeps the value in `out`); an unknown key, a wrong type or a
  // zoom distance below 0 fails with a message naming the file and the key, and leaves
  // `out` untouched.
  static bool Load(engine::ContentLoader& content, const std::string& address, CameraSettings& out,
                   std::string& error);
};

}  // namespace tamo
