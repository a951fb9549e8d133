/*
 * Stands in for a GPU by keeping atlas sizes and reducing each frame to its list of draw calls,
 * with ids checked as in the OpenGL back end.
 */
#include "engine/render/HeadlessBackend.h"

namespace tamo::engine {

AtlasId HeadlessBackend::CreateAtlas(const PixelImage& image) {
  _atlasSizes.emplace_back(image.width, image.height);
  return static_cast<AtlasId>(_atlasSizes.size());  // ids start at 1, as GL's names do
}

void HeadlessBackend::UpdateAtlas(AtlasId atlas, const PixelImage& image) {
  if (atlas == 0 || atlas > _atlasSizes.size()) return;
  _atlasSizes[atlas - 1] = {image.width, image.height};
  ++_updates;
}

void HeadlessBackend::Draw(const Frame& frame) {
  // Only the latest frame is kept, so read it before the next Draw.
  _lastFrame.clear();
  for (const DrawBatch& batch : frame.batches) _lastFrame.push_back({batch.layer, batch.atlas, batch.count});
  ++_framesDrawn;
}

}  // namespace tamo::engine
