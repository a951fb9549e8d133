#pragma once

#include <array>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"

namespace tamo::engine {

// The part of a rectangle that a partly filled image shows, as pieces of four corners in
// order round each (a triangle repeats its last corner). The linear fills are one piece;
// the sweeps are a fan of triangles about their pivot (a corner, an edge's middle or the
// centre), split at the rectangle's corners so each triangle's far side lies on one edge.
// The amount is the share of the sweep's angle, as a cooldown clock reads.
std::vector<std::array<Vector2, 4>> FilledPieces(Image::FillMethod method, int origin, bool clockwise,
                                                 float amount, const Rect& rect);

}  // namespace tamo::engine
