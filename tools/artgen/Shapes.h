#pragma once

#include <functional>

#include "engine/render/AtlasImage.h"
#include "tools/artgen/Palette.h"

namespace tamo::artgen {

// A shape as a signed distance in pixels from a cell's centre (negative inside).
using Distance = std::function<float(float x, float y)>;

float Circle(float x, float y, float radius);
float Box(float x, float y, float halfWidth, float halfHeight);
// A regular polygon with `sides` corners, one pointing up; `radius` to its corners.
float Polygon(float x, float y, int sides, float radius);
// A star with `points` tips between `inner` and `outer` radii.
float Star(float x, float y, int points, float inner, float outer);

// Paints a cell: the fill inside, an outline `outline` pixels wide around it, edges
// smoothed over one pixel. Cells are square, `size` pixels, at (x0, y0) in the image.
void Paint(engine::PixelImage& image, int x0, int y0, int size, const Distance& shape, Rgb fill,
           float outline, float fillAlpha = 1);
// Lightens the fill where `mark` is inside (a face's direction notch, a bullet's core).
void Mark(engine::PixelImage& image, int x0, int y0, int size, const Distance& mark, Rgb colour, float alpha);

}  // namespace tamo::artgen
