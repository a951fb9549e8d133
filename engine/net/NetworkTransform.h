#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetMessages.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SnapshotMessage.h"

namespace tamo::engine {

// Keeps an object's position and rotation the same on every device. The server's snapshots
// (NetworkServer, one per client a send tick) carry where the object is whenever it moved
// since what the client acknowledged; clients keep a short buffer of them and show the
// object a little in the past, interpolating between them. With client authority the owner's
// device moves the object instead: it sends its movement to the server, which applies it and
// passes it on to the others.
class NetworkTransform : public NetworkBehaviour {
 public:
  bool clientAuthority = false;
  // Seconds between two sends: the server's snapshots include the object at most this often.
  float sendInterval = 0.05f;
  // How far behind the newest snapshot a client shows the object.
  float interpolationDelay = 0.1f;
  // Interest: a client whose player is farther away than this (on the ground plane) gets the
  // object only every farSendInterval, and shows it that much further behind. 0: always near.
  float nearDistance = 0;
  float farSendInterval = 0.4f;
  // The owner's device still sends a resting object this long after it last moved (the
  // unreliable channel may have lost the last move).
  float settleSeconds = 0.5f;

  // Server: puts the object there at once on every device, without interpolation.
  void Teleport(Vector3 position, Quaternion rotation);
  void Teleport(Vector3 position) { Teleport(position, Owner().GetTransform().Rotation()); }

  void Update() override;
  void LateUpdate() override;

  std::uint8_t Teleports() const { return _teleports; }
  // Server: seconds between two sends to a client whose player stands there (none: near).
  float SendIntervalFor(const Vector3* viewer) const;
  // Client: the snapshots come at the far rate.
  bool IsFar() const { return _far; }

  void OnServerSnapshot(const TransformMessage& message);
  // An entry of a server snapshot taken at `time`; parts it leaves out are unchanged.
  void OnSnapshotEntry(double time, const SnapshotEntry& entry);
  void OnClientSnapshot(const TransformMessage& message);
  std::size_t BufferedSnapshots() const { return _buffer.size(); }

 private:
  struct Snapshot {
    double time;
    Vector3 position;
    Quaternion rotation;
  };

  bool OwnerMoves() const { return clientAuthority && HasAuthority(); }
  float ShownInterval() const { return _far ? std::max(farSendInterval, sendInterval) : sendInterval; }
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
  bool _far = false;
  std::uint8_t _teleports = 0;
};

}  // namespace tamo::engine
