#include "engine/net/NetworkTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/net/NetworkState.h"

namespace tamo::engine {

TransformMessage NetworkTransform::Current(MessageKind kind) const {
  TransformMessage message;
  message.kind = kind;
  NetworkIdentity* identity = Identity();
  message.netId = identity ? identity->NetId() : 0;
  message.component = identity ? static_cast<std::uint8_t>(BehaviourIndex(*identity, *this)) : 0;
  message.teleports = _teleports;
  message.time = runtime().Clock().UnscaledTime();
  message.position = Owner().GetTransform().Position();
  message.rotation = Owner().GetTransform().Rotation();
  return message;
}

bool NetworkTransform::NewerTeleport(std::uint8_t teleports) const {
  // Teleport counts wrap; a count up to 127 ahead is newer.
  return static_cast<std::int8_t>(static_cast<std::uint8_t>(teleports - _teleports)) > 0;
}

void NetworkTransform::Snap(Vector3 position, Quaternion rotation) {
  Owner().GetTransform().SetPositionAndRotation(position, rotation);
  _buffer.clear();
  _playing = false;
  _lastPosition = position;
  _lastRotation = rotation;
}

void NetworkTransform::Teleport(Vector3 position, Quaternion rotation) {
  NetworkSession* session = Session();
  if (!IsServer() || !session) {
    runtime().Log().Write(LogType::Warning, "NetworkTransform::Teleport is for the server: " + Describe());
    return;
  }
  ++_teleports;
  Snap(position, rotation);
  TransformMessage message = Current(MessageKind::ServerTransform);
  message.teleport = true;
  NetWriter bytes = EncodeTransform(message);
  session->Server().SendToObservers(*Identity(), bytes.Bytes(), Channel::ReliableOrdered);
  _lastSend = message.time;
}

float NetworkTransform::SendIntervalFor(const Vector3* viewer) const {
  if (nearDistance <= 0 || !viewer) return sendInterval;
  const Vector3 at = Owner().GetTransform().Position();
  const float dx = at.x - viewer->x, dz = at.z - viewer->z;
  if (dx * dx + dz * dz <= nearDistance * nearDistance) return sendInterval;
  return std::max(sendInterval, farSendInterval);
}

void NetworkTransform::LateUpdate() {
  NetworkSession* session = Session();
  // The server's snapshots carry its objects; only an owner's device sends on its own.
  if (!session || IsServer() || !IsClient() || !OwnerMoves()) return;
  double now = runtime().Clock().UnscaledTime();
  Transform& transform = Owner().GetTransform();
  if (!_known || transform.Position() != _lastPosition || transform.Rotation() != _lastRotation) {
    _lastMove = now;
    _known = true;
  }
  if (now - _lastSend < sendInterval - 1e-9 || now - _lastMove > settleSeconds) return;
  _lastSend = now;
  _lastPosition = transform.Position();
  _lastRotation = transform.Rotation();
  NetWriter bytes = EncodeTransform(Current(MessageKind::ClientTransform));
  session->Client().SendToServer(bytes.Bytes(), Channel::Unreliable);
}

void NetworkTransform::OnServerSnapshot(const TransformMessage& message) {
  if (message.teleports != _teleports) {
    if (!NewerTeleport(message.teleports)) return;  // from before a teleport we already took
    _teleports = message.teleports;
    _buffer.clear();
    _playing = false;
  }
  if (message.teleport) {
    Snap(message.position, message.rotation);
    return;
  }
  if (OwnerMoves()) return;  // the owner's own movement wins on its device
  if (!_buffer.empty() && message.time <= _buffer.back().time) return;  // late or repeated
  _buffer.push_back({message.time, message.position, message.rotation});
  while (_buffer.size() > 32) _buffer.pop_front();
}

void NetworkTransform::OnSnapshotEntry(double time, const SnapshotEntry& entry) {
  TransformMessage message;
  message.time = time;
  message.teleports = entry.teleports;
  Transform& transform = Owner().GetTransform();
  message.position = transform.Position();
  message.rotation = transform.Rotation();
  if (!_buffer.empty()) {
    message.position = _buffer.back().position;
    message.rotation = _buffer.back().rotation;
  }
  _far = entry.far;
  if (entry.resumed) {
    // It stood where it was until one interval ago; without this it would seem to set off
    // as soon as it stopped.
    TransformMessage rest = message;
    rest.time = time - ShownInterval();
    OnServerSnapshot(rest);
  }
  if (entry.hasPosition) message.position = entry.pose.Position();
  if (entry.hasRotation) message.rotation = entry.pose.Rotation();
  OnServerSnapshot(message);
}

void NetworkTransform::OnClientSnapshot(const TransformMessage& message) {
  if (message.teleports != _teleports) return;  // sent before the owner heard of a teleport
  Owner().GetTransform().SetPositionAndRotation(message.position, message.rotation);
}

void NetworkTransform::Update() {
  if (IsServer() || !IsClient() || OwnerMoves() || _buffer.empty()) return;
  // Far objects come less often, so they are shown further behind to keep a snapshot ahead.
  const double delay = interpolationDelay + (ShownInterval() - sendInterval);
  double target = _buffer.back().time - delay;
  if (!_playing || std::abs(_playback - target) > 1.0) {
    _playback = target;
    _playing = true;
  } else {
    // Follow the snapshots' clock, easing out drift from uneven arrival; when the delay
    // changes (near to far and back) the copy runs between half and twice its pace until it
    // is there, and never backwards.
    const double dt = runtime().Clock().UnscaledDeltaTime();
    _playback += dt + std::clamp((target - _playback) * 0.1, -0.5 * dt, dt);
  }
  while (_buffer.size() > 2 && _buffer[1].time <= _playback) _buffer.pop_front();
  const Snapshot& from = _buffer.front();
  Vector3 position = from.position;
  Quaternion rotation = from.rotation;
  if (_buffer.size() >= 2 && _playback > from.time) {
    const Snapshot& to = _buffer[1];
    // Clamped as a double: snapshot times come from the network and their ratio may not fit a float.
    double ratio = (_playback - from.time) / (to.time - from.time);
    float t = static_cast<float>(std::clamp(ratio, 0.0, 1.0));
    position = Vector3::Lerp(from.position, to.position, t);
    rotation = Quaternion::Slerp(from.rotation, to.rotation, t);
  }
  Owner().GetTransform().SetPositionAndRotation(position, rotation);
}

}  // namespace tamo::engine
