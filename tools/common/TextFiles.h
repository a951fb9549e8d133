#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tamo::tools {

// Reads a whole file of at most `maxBytes`. False, with `error` naming the file and the
// problem, when it cannot be read or is larger.
bool ReadText(const std::filesystem::path& file, std::string& text, std::string& error,
              std::uintmax_t maxBytes = 16u << 20);

// Writes beside the target and renames over it, so a failed run never leaves half a file.
bool WriteText(const std::filesystem::path& file, const std::string& text, std::string& error);

}  // namespace tamo::tools
