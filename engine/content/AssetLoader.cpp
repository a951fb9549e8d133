#include "engine/content/AssetLoader.h"

namespace tamo::engine {

void AssetLoader::Advance() {}

}  // namespace tamo::engine
