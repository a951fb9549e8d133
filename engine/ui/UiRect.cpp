/*
 * Builds the union from the smaller minimum and larger maximum edges on each axis.
 */
#include "engine/ui/UiRect.h"

#include <algorithm>

namespace tamo::engine {

Rect Rect::Union(const Rect& a, const Rect& b) {
  const float left = std::min(a.x, b.x), bottom = std::min(a.y, b.y);
  return {left, bottom, std::max(a.XMax(), b.XMax()) - left, std::max(a.YMax(), b.YMax()) - bottom};
}

}  // namespace tamo::engine
