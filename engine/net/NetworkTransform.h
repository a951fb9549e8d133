#pragma once

#include <cstdint>
#include <deque>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetMessages.h"
#include "engine/net/NetworkBehaviour.h"

namespace tamo::engine {

// Keeps an object's position and rotation the same on every device. The server sends
// where the object is at a bounded rate on the unreliable channel; clients keep a short
// buffer of those snapshots and show the object a little in the past, interpolating
// between them. With client authority the owner's device moves the object instead: it
// sends its movement to the server, which applies it and passes it on to the others.
class NetworkTransform : public NetworkBehaviour {
 public:
  bool clientAuthority = false;
  float sendInterval = 0.05f;
  // How far behind the newest snapshot a client shows the object.
  float interpolationDelay = 0.1f;
  // A resting object is still sent this long after it last moved (the unreliable channel
  // may have lost the last move).
  float settleSeconds = 0.5f;

  // Server: puts the object there at once on every device, without interpolation.
  void Teleport(Vector3 position, Quaternion rotation);
  void Teleport(Vector3 position) { Teleport(position, Owner().GetTransform().Rotation()); }

  void Update() override;
  void LateUpdate() override;

  void OnServerSnapshot(const TransformMessage& message);
  void OnClientSnapshot(const TransformMessage& message);
  std::size_t BufferedSnapshots() const { return _buffer.size(); }

 private:
  struct Snapshot {
    double time;
    Vector3 position;
    Quaternion rotation;
  };

  bool OwnerMoves() const { return clientAuthority && HasAuthority(); }
  TransformMessage Current(MessageKind kind) const;
  bool NewerTeleport(std::uint8_t teleports) const;
  void Snap(Vector3 position, Quaternion rotation);

  std::deque<Snapshot> _buffer;
  double _playback = 0;
  bool _playing = false;
  double _lastSend = -1e9;
  double _lastMove = -1e9;
  Vector3 _lastPosition;
  Quaternion _lastRotation;
  bool _known = false;
  std::uint8_t _teleports = 0;
};

}  // namespace tamo::engine
