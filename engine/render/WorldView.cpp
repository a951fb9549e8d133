/*
 * Projects world points and flat quads to screen pixels. The constructor works out the camera's
 * axes and its viewport in pixels once; the top-down view is built as an orthographic camera and
 * takes the same path. Ground lays out four corners on the plane, and Project passes each through
 * ToScreen and pairs it with its texture corner.
 */
#include "engine/render/WorldView.h"

#include <algorithm>
#include <cmath>

namespace tamo::engine {

namespace {

// Nearer than this a corner is taken as behind the camera: it would blow up in size.
constexpr float kNear = 0.05f;
// How far above the ground the top-down camera stands; it sees without perspective.
constexpr float kTopDownHeight = 500;

}  // namespace

WorldView::WorldView(const CameraView& camera, Vector2 screen)
    : _camera(camera), _screen{std::max(screen.x, 1.0f), std::max(screen.y, 1.0f)} {
  _right = camera.rotation * Vector3::Right();
  _up = camera.rotation * Vector3::Up();
  _forward = camera.rotation * Vector3::Forward();
  _tanHalf = std::tan(camera.fieldOfView * Mathf::Deg2Rad / 2);
  _vpX = camera.viewport.x * _screen.x;
  _vpY = camera.viewport.y * _screen.y;
  _vpWidth = camera.viewport.width * _screen.x;
  _vpHeight = camera.viewport.height * _screen.y;
  _aspect = _vpHeight > 0 ? _vpWidth / _vpHeight : 1;
}

WorldView::WorldView(const TopDownView& topDown)
    : WorldView(
          [&] {
            CameraView camera;
            camera.position = {topDown.center.x, topDown.center.y + kTopDownHeight, topDown.center.z};
            // Looking down with +z up the screen, so +x stays to the right.
            camera.rotation = Quaternion::LookRotation(Vector3::Down(), Vector3::Forward());
            camera.orthographic = true;
            // Half the height, as ToScreen measures from the middle: 24 units high gives 12, and a
            // point 12 above the centre lands on the top edge.
            camera.orthographicSize = std::max(topDown.unitsHigh, 0.001f) / 2;
            return camera;
          }(),
          topDown.screen) {}

Vector3 WorldView::ToScreen(Vector3 world) const {
  const Vector3 d = world - _camera.position;
  const float x = Vector3::Dot(d, _right), y = Vector3::Dot(d, _up), z = Vector3::Dot(d, _forward);
  // In perspective the visible half height grows with depth: at a 90 degree field of view, 10
  // units ahead, it is 10. The absolute value keeps points behind the camera from being mirrored;
  // the sign of z tells them apart.
  const float halfHeight = _camera.orthographic ? _camera.orthographicSize : std::abs(z) * _tanHalf;
  // Depth 0 in perspective would divide by zero, so the viewport's middle is returned.
  if (halfHeight <= 0) return {_vpX + _vpWidth / 2, _vpY + _vpHeight / 2, z};
  const float ndcX = x / (halfHeight * _aspect), ndcY = y / halfHeight;
  return {_vpX + (ndcX + 1) / 2 * _vpWidth, _vpY + (ndcY + 1) / 2 * _vpHeight, z};
}

bool WorldView::Project(const std::array<Vector3, 4>& world, const UvRect& uv, Color color,
                        DrawQuad& out) const {
  const Vector2 uvs[4] = {{uv.u0, uv.v1}, {uv.u1, uv.v1}, {uv.u1, uv.v0}, {uv.u0, uv.v0}};
  float minX = _screen.x, maxX = 0, minY = _screen.y, maxY = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const Vector3 at = ToScreen(world[i]);
    // Without perspective, depth does not change the size, so a corner at any depth is kept.
    if (!_camera.orthographic && at.z < kNear) return false;
    out.corners[i] = {{at.x, at.y}, uvs[i]};
    minX = std::min(minX, at.x), maxX = std::max(maxX, at.x);
    minY = std::min(minY, at.y), maxY = std::max(maxY, at.y);
  }
  out.color = color;
  return maxX >= 0 && minX <= _screen.x && maxY >= 0 && minY <= _screen.y;
}

bool WorldView::Ground(Vector3 center, Vector2 size, float yaw, const UvRect& uv, Color color,
                       DrawQuad& out) const {
  const float s = std::sin(yaw), c = std::cos(yaw);
  // At yaw 0 right is +x and forward is +z; at a quarter turn forward is +x and right is -z.
  const Vector3 right{c * size.x / 2, 0, -s * size.x / 2};
  const Vector3 forward{s * size.y / 2, 0, c * size.y / 2};
  return Project({center - right - forward, center + right - forward, center + right + forward,
                  center - right + forward},
                 uv, color, out);
}

}  // namespace tamo::engine
