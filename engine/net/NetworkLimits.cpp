#include "engine/net/NetworkLimits.h"

#include <algorithm>

namespace tamo::engine {

bool TokenBucket::Take(double now, double cost) {
  if (now > _last) {
    _tokens = std::min(_limit.burst, _tokens + (now - _last) * _limit.perSecond);
    _last = now;
  }
  if (_tokens < cost) return false;
  _tokens -= cost;
  return true;
}

}  // namespace tamo::engine
