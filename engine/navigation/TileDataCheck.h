#pragma once

#include <span>
#include <string>

namespace tamo::engine {

// Detour trusts its tile data: counts in the header decide how far it reads, and indices
// in the polygons decide where. This checks that every count fits the byte size and every
// index stays inside its array before Detour sees the data, so a damaged or forged tile
// is refused with a message instead of reading out of bounds. `data` must be 4-byte aligned.
bool CheckTileData(std::span<const unsigned char> data, std::string& error);

}  // namespace tamo::engine
