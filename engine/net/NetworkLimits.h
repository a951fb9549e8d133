#pragma once

#include <cstddef>

namespace tamo::engine {

// A rate with room for bursts: `perSecond` on average, up to `burst` at once.
struct RateLimit {
  double perSecond = 0;
  double burst = 0;
};

// What a person does by hand (pausing, picking a skill, naming themselves): a few a second at
// most, with room for a quick double tap. A command declared with it that arrives faster comes
// from a program, not a player.
inline constexpr RateLimit kHumanRate{4, 12};

// Tokens that refill at a steady rate up to the burst; each use takes some. Times are the
// caller's clock in seconds and never go back.
class TokenBucket {
 public:
  TokenBucket() = default;
  TokenBucket(RateLimit limit, double now) : _limit(limit), _tokens(limit.burst), _last(now) {}

  // Takes `cost` tokens if there are that many; false (and nothing taken) otherwise.
  bool Take(double now, double cost = 1);
  const RateLimit& Limit() const { return _limit; }

 private:
  RateLimit _limit;
  double _tokens = 0;
  double _last = 0;
};

// What one client may send and be sent before the server closes its connection, and how much
// the log says about it. Honest play stays far below each figure: a client sends about two
// messages a frame (its movement and its state) and is sent some kilobytes a second.
struct ConnectionLimits {
  // Every message after the connection opens, whatever its kind or fate.
  RateLimit messages{600, 1200};
  // Reliable bytes queued for the client. The transport holds them until the client
  // acknowledges them, so a client that asks for more than it takes in would grow the host
  // without bound.
  RateLimit reliableBytesOut{1024.0 * 1024.0, 4.0 * 1024.0 * 1024.0};
  // Refusal lines a connection gets in the log each second; the rest are counted, and the
  // count is written once the second is over.
  int refusalLinesPerSecond = 5;
};

}  // namespace tamo::engine
