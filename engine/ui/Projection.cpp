/*
 * Turns a world point into screen pixels by moving it into the camera's space, dividing by the
 * visible half extents and spreading the result over the viewport.
 */
#include "engine/ui/Projection.h"

#include <cmath>

namespace tamo::engine {

Vector3 WorldToScreenPoint(const CameraView& camera, Vector2 screenSize, Vector3 world) {
  const Vector3 local = Quaternion::Inverse(camera.rotation) * (world - camera.position);
  const Rect vp{camera.viewport.x * screenSize.x, camera.viewport.y * screenSize.y,
                camera.viewport.width * screenSize.x, camera.viewport.height * screenSize.y};
  const float aspect = vp.height > 0 ? vp.width / vp.height : 1;
  float halfHeight = camera.orthographicSize;  // of the visible area at the point's depth
  if (!camera.orthographic) {
    const float halfAngle = camera.fieldOfView * Mathf::Deg2Rad / 2;
    halfHeight = std::abs(local.z) * std::tan(halfAngle);
  }
  // In perspective nothing is visible at the camera's own depth, so the viewport's centre is
  // returned rather than dividing by zero.
  if (halfHeight <= 0) return {vp.Center().x, vp.Center().y, local.z};
  const float ndcX = local.x / (halfHeight * aspect);
  const float ndcY = local.y / halfHeight;
  return {vp.x + (ndcX + 1) / 2 * vp.width, vp.y + (ndcY + 1) / 2 * vp.height, local.z};
}

}  // namespace tamo::engine
