#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tamo::engine {

// The blob of a navmesh record, {"blob": "<base64>", "polygons": <count>} as the navbake
// tool writes it, read with the content's record reader. Nothing, with `error` naming
// `file` and the problem, when the record has another shape or its text is not base64.
std::optional<std::vector<std::uint8_t>> ReadNavMeshRecord(const nlohmann::json& record,
                                                           const std::string& file, std::string& error);

}  // namespace tamo::engine
