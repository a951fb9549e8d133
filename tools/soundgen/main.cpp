// soundgen: synthesises the game's sound clips as 16-bit mono WAV files. The same build
// writes the same bytes every time, so the clips under content/audio/clips can be checked
// against a fresh run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Recipes.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]).starts_with("-")) {
    std::fprintf(stderr, "usage: soundgen OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "soundgen: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
    return 1;
  }
  int written = 0;
  for (const auto& recipe : tamo::soundgen::AllRecipes()) {
    const std::filesystem::path file = folder / (recipe.name + ".wav");
    const auto bytes = tamo::soundgen::WavBytes(recipe.make());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "soundgen: cannot write %s\n", file.c_str());
      return 1;
    }
    ++written;
  }
  std::printf("soundgen: %d clips written to %s\n", written, folder.c_str());
  return 0;
}
