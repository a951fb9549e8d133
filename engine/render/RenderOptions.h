#pragma once

#include <map>
#include <optional>

#include "engine/math/Color.h"

namespace tamo::engine {

class Runtime;

// How a device's frames are drawn, beyond what the scene says: read by the drawers each
// frame, so a change shows at once.
struct RenderOptions {
  // The second palette: the world's sprites from the atlas drawn in it, and the UI's colours
  // that the palette names swapped for their counterparts.
  bool colourBlind = false;
};

RenderOptions& Rendering(Runtime& runtime);

// UI colours and what they become in the second palette, matched on their 8-bit values
// (what content writes), so authored colours that the palette does not name stay as they are.
class ColourMap {
 public:
  void Add(Color from, Color to);
  Color Apply(Color colour) const;
  std::size_t Size() const { return _map.size(); }

 private:
  static std::uint32_t Key(Color colour);
  std::map<std::uint32_t, Color> _map;
};

}  // namespace tamo::engine
