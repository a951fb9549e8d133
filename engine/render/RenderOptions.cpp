/*
 * Fetches a runtime's drawing options from its services and swaps colours through a table keyed by
 * rounded red, green and blue.
 */
#include "engine/render/RenderOptions.h"

#include <cmath>

#include "engine/core/Runtime.h"

namespace tamo::engine {

RenderOptions& Rendering(Runtime& runtime) { return runtime.GetServices().Get<RenderOptions>(); }

std::uint32_t ColourMap::Key(Color colour) {
  auto channel = [](float v) -> std::uint32_t {
    // Written so that NaN counts as 0 along with negatives; values above 1 are capped below, and
    // 0.5 becomes 128.
    if (!(v > 0)) return 0;
    return static_cast<std::uint32_t>(std::lround(std::fmin(v, 1.0f) * 255.0f));
  };
  return channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
}

void ColourMap::Add(Color from, Color to) { _map[Key(from)] = to; }

Color ColourMap::Apply(Color colour) const {
  auto found = _map.find(Key(colour));
  if (found == _map.end()) return colour;
  // The alpha is the element's own (a fade, a see-through panel).
  return {found->second.r, found->second.g, found->second.b, colour.a};
}

}  // namespace tamo::engine
