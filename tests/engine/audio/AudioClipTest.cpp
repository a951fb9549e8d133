/*
 * Runs the clip decoder on a real WAV file from the content folder, then on damaged and shortened
 * copies of its bytes. A refused clip must name its address in the error, while a file cut within
 * its samples still decodes to what is left.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace tamo::engine {
namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector and no exception, so the decoder is the one
  // to report it.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AudioClipTest, DecodesAGeneratedClip) {
  const std::string path = std::string(TAMO_SOURCE_DIR) + "/content/audio/clips/ui_click.wav";
  std::string error;
  auto clip = DecodeAudioClip(ReadFile(path), "audio/clips/ui_click.wav", error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->name, "audio/clips/ui_click.wav");
  EXPECT_EQ(clip->sampleRate, 22050);
  EXPECT_EQ(clip->channels, 1);
  EXPECT_NEAR(clip->Length(), 0.05, 1e-3);
  float loudest = 0;
  // Absolute values let a negative peak count as well.
  for (float s : clip->samples) loudest = std::max(loudest, std::abs(s));
  EXPECT_NEAR(loudest, 0.6f, 0.01f);  // the generator's peak, so the samples came through
}

TEST(AudioClipTest, ADamagedFileIsRefusedWithItsPath) {
  const std::vector<std::uint8_t> good =
      ReadFile(std::string(TAMO_SOURCE_DIR) + "/content/audio/clips/ui_click.wav");
  const std::string text = "not a sound at all";
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // A plain PCM WAV header takes 44 bytes, so one case stops exactly where the samples would begin
  // and the other stops inside the header.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"text", {text.begin(), text.end()}},
      {"a header without samples", {good.begin(), good.begin() + 44}},
      {"a cut header", {good.begin(), good.begin() + 20}},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeAudioClip(c.bytes, "audio/clips/bad.wav", error)) << c.what;
    EXPECT_NE(error.find("audio/clips/bad.wav"), std::string::npos) << c.what << ": " << error;
  }
}

TEST(AudioClipTest, ACutFileKeepsTheSamplesItHolds) {
  std::vector<std::uint8_t> bytes =
      ReadFile(std::string(TAMO_SOURCE_DIR) + "/content/audio/clips/ui_click.wav");
  bytes.resize(44 + 200);  // the header still promises the whole clip
  std::string error;
  auto clip = DecodeAudioClip(bytes, "cut.wav", error);
  ASSERT_TRUE(clip) << error;
  // The 200 bytes left after the header make 100 mono frames, at two bytes a sample.
  EXPECT_EQ(clip->Frames(), 100u);
}

}  // namespace
}  // namespace tamo::engine
