// The wire form of values: what is written reads back the same, and what cannot have been
// written by us fails with its reason instead of producing a value.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/net/NetSerialize.h"
#include "engine/net/NetStream.h"

namespace tamo::engine {
namespace {

// B lies above 127, so it would come back negative if the value ever passed through a signed byte.
enum class Small : std::uint8_t { A = 1, B = 200 };

TEST(NetStream, ValuesReadBackAsWritten) {
  // The largest 64-bit value is the longest packed form: at seven bits a byte it takes ten bytes,
  // the last holding a single bit.
  std::uint64_t big = std::numeric_limits<std::uint64_t>::max(), zero = 0;
  std::uint32_t id = 300;
  std::int32_t negative = -70000, lowest = std::numeric_limits<std::int32_t>::min();
  float f = -1.5f;
  double d = 1e300;
  std::string text = "héllo";
  std::vector<std::uint8_t> blob{0, 255, 7};
  Small small = Small::B;
  Vector3 v{1, -2, 3.5f};
  bool yes = true;

  NetWriter w;
  // The stream does not say which value comes next, so the reads below must follow this order and
  // use the same types and limits.
  w.Packed(big), w.Packed(zero), w.Packed(id), w.PackedSigned(negative), w.PackedSigned(lowest);
  w.Float(f), w.Double(d), w.String(text, 64), w.Blob(blob, 8);
  SerializeValue(w, small), SerializeValue(w, v), w.Bool(yes);

  NetReader r(w.Bytes());
  // Targets start at values other than those expected, such as 1 for the zero and A for B, so a
  // read that succeeds without storing anything is caught.
  std::uint64_t big2 = 0, zero2 = 1;
  std::uint32_t id2 = 0;
  std::int32_t negative2 = 0, lowest2 = 0;
  float f2 = 0;
  double d2 = 0;
  std::string text2;
  std::vector<std::uint8_t> blob2;
  Small small2 = Small::A;
  Vector3 v2;
  bool yes2 = false;
  // The chain stops at the first read that fails, so the error printed belongs to that read.
  // ExpectEnd comes last to show that reading used up every byte that was written.
  ASSERT_TRUE(r.Packed(big2) && r.Packed(zero2) && r.Packed(id2) && r.PackedSigned(negative2) &&
              r.PackedSigned(lowest2) && r.Float(f2) && r.Double(d2) && r.String(text2, 64) &&
              r.Blob(blob2, 8) && SerializeValue(r, small2) && SerializeValue(r, v2) && r.Bool(yes2) &&
              r.ExpectEnd())
      << r.Error();
  EXPECT_EQ(big2, big);
  EXPECT_EQ(zero2, 0u);
  EXPECT_EQ(id2, 300u);
  EXPECT_EQ(negative2, negative);
  EXPECT_EQ(lowest2, lowest);
  EXPECT_EQ(f2, f);
  EXPECT_EQ(d2, d);
  EXPECT_EQ(text2, text);
  EXPECT_EQ(blob2, blob);
  EXPECT_EQ(small2, Small::B);
  EXPECT_EQ(v2, v);
  EXPECT_TRUE(yes2);
  // Small numbers stay small on the wire.
  NetWriter small3;
  std::int32_t minusOne = -1;
  small3.PackedSigned(minusOne);
  // Signed values are folded so that small magnitudes stay small: 0, -1, 1, -2 become 0, 1, 2, 3.
  // So -1 travels as 1, in one byte, where its plain 32-bit pattern would need five packed bytes.
  EXPECT_EQ(small3.Size(), 1u);
}

// One malformed message, the read to try on it and the exact error text expected. The read returns
// whatever the reader returned, which must be false.
struct BadInput {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::function<bool(NetReader&)> read;
  const char* reason;
};

// The name becomes part of the test's name, so it must be unique in the suite and made of letters,
// digits or underscores.
std::string NameOf(const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; }

class NetStreamRefuses : public ::testing::TestWithParam<BadInput> {};

TEST_P(NetStreamRefuses, WithItsReasonAndEveryLaterReadFailsToo) {
  const BadInput& input = GetParam();
  NetReader reader(input.bytes);
  EXPECT_FALSE(input.read(reader));
  EXPECT_TRUE(reader.Failed());
  EXPECT_EQ(reader.Error(), input.reason);
  std::uint8_t byte = 0;
  // Several inputs still have unread bytes at this point, for example the text after a length over
  // its limit, so this read would succeed if the failure were not kept.
  EXPECT_FALSE(reader.Byte(byte));  // nothing half-read is used afterwards
}

// The writer puts out NaN and infinity as they are; only the reading side is expected to refuse
// them.
std::vector<std::uint8_t> FloatBytes(float value) {
  NetWriter w;
  w.Float(value);
  return w.Take();
}

// Reads through the same SerializeValue that writes. Enumerations arrive as folded signed numbers:
// 0xd8 0x04 is 88 + 4 * 128 = 600, which unfolds to 300 and is too big for a byte, while 0x01
// unfolds to -1, which an unsigned type cannot hold.
template <class T>
std::function<bool(NetReader&)> ReadValue() {
  return [](NetReader& r) {
    T value{};
    return SerializeValue(r, value);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, NetStreamRefuses,
    ::testing::Values(BadInput{"Truncated",
                               {0x01, 0x02},
                               [](NetReader& r) {
                                 std::uint32_t v;
                                 // Needs four bytes where two are left.
                                 return r.UInt32(v);
                               },
                               "message is truncated"},
                      BadInput{"PackedNeverEnds", std::vector<std::uint8_t>(11, 0xff),
                               [](NetReader& r) {
                                 std::uint64_t v;
                                 // All eleven bytes have the continuation bit set, while ten are
                                 // enough for 64 bits, so the reader has to give up by count and
                                 // not wait for an end.
                                 return r.Packed(v);
                               },
                               "packed integer is too long"},
                      BadInput{"PackedOverflows64Bits",
                               {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02},
                               [](NetReader& r) {
                                 std::uint64_t v;
                                 // Nine bytes carry 63 bits, which leaves the tenth room for bit
                                 // 63 alone. A 2 there would be bit 64, and must be refused rather
                                 // than shifted out unseen.
                                 return r.Packed(v);
                               },
                               "packed integer is too long"},
                      BadInput{"PackedOver32Bits",
                               {0x80, 0x80, 0x80, 0x80, 0x10},
                               [](NetReader& r) {
                                 std::uint32_t v;
                                 // Four empty groups of seven bits, then 0x10 shifted by 28:
                                 // exactly 2^32, one above the largest 32-bit value. As a 64-bit
                                 // number the same bytes would be well formed.
                                 return r.Packed(v);
                               },
                               "packed integer exceeds 32 bits"},
                      BadInput{"BoolOfTwo",
                               {2},
                               [](NetReader& r) {
                                 bool v;
                                 return r.Bool(v);
                               },
                               "bool is neither 0 nor 1"},
                      BadInput{"NotANumber", FloatBytes(std::nanf("")), ReadValue<float>(),
                               "float is not finite"},
                      BadInput{"Infinity", FloatBytes(INFINITY), ReadValue<float>(), "float is not finite"},
                      BadInput{"TextOverItsLimit",
                               {5, 'a', 'b', 'c', 'd', 'e'},
                               [](NetReader& r) {
                                 std::string v;
                                 // The length byte says 5 and all five letters are there, so only
                                 // the caller's limit of 4 can refuse it.
                                 return r.String(v, 4);
                               },
                               "text is longer than its limit"},
                      BadInput{"TextLongerThanTheMessage",
                               {100, 'a'},
                               [](NetReader& r) {
                                 std::string v;
                                 // Here the length of 100 is within the limit, but one byte
                                 // follows it. The length must be checked against what is left of
                                 // the message too.
                                 return r.String(v, 4096);
                               },
                               "message is truncated"},
                      BadInput{"BlobOverItsLimit",
                               {3, 1, 2, 3},
                               [](NetReader& r) {
                                 std::vector<std::uint8_t> v;
                                 return r.Blob(v, 2);
                               },
                               "byte block is larger than its limit"},
                      BadInput{"EnumBeyondItsType",
                               {0xd8, 0x04} /* 300 */,
                               ReadValue<Small>(),
                               "enumeration value out of range"},
                      BadInput{"NegativeEnumOfUnsignedType",
                               {0x01} /* -1 */,
                               ReadValue<Small>(),
                               "enumeration value out of range"},
                      BadInput{"TrailingBytes",
                               {0x01, 0x00},
                               [](NetReader& r) {
                                 std::uint8_t v;
                                 // The byte itself reads well; the failure comes from ExpectEnd
                                 // finding one more byte behind it.
                                 return r.Byte(v) && r.ExpectEnd();
                               },
                               "message has trailing bytes"}),
    NameOf);

}  // namespace
}  // namespace tamo::engine
