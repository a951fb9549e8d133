/*
 * Turns message fields into bytes and back, with reader methods that mirror the writer's so that
 * one Serialize can drive both. The writer appends to a single byte vector and puts out
 * fixed-width, packed or length-prefixed values. The reader walks a span with _offset: fixed-width
 * values and single bytes go through Take, while text and byte blocks read a packed length, check
 * it and copy from the span. Failures meet in Fail, which keeps the first reason and uses up the
 * rest of the input. A target is assigned only once its checks have passed, and both sides must
 * call the same methods in the same order.
 */
#include "engine/net/NetStream.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace tamo::engine {

// Multi-byte values travel little-endian; every platform we ship on is.
static_assert(std::endian::native == std::endian::little, "the wire form assumes a little-endian host");
namespace {
template <class T>
T ToLittle(T value) {
  // Returning the value unchanged is right only because the assertion above rules out other byte
  // orders.
  return value;
}
}  // namespace

void NetWriter::Put(const void* data, std::size_t size) {
  auto* bytes = static_cast<const std::uint8_t*>(data);
  _bytes.insert(_bytes.end(), bytes, bytes + size);
}

bool NetWriter::Byte(std::uint8_t& value) {
  _bytes.push_back(value);
  return true;
}

bool NetWriter::Bool(bool& value) {
  _bytes.push_back(value ? 1 : 0);
  return true;
}

bool NetWriter::UInt16(std::uint16_t& value) {
  std::uint16_t little = ToLittle(value);
  Put(&little, sizeof little);
  return true;
}

bool NetWriter::UInt32(std::uint32_t& value) {
  std::uint32_t little = ToLittle(value);
  Put(&little, sizeof little);
  return true;
}

bool NetWriter::UInt64(std::uint64_t& value) {
  std::uint64_t little = ToLittle(value);
  Put(&little, sizeof little);
  return true;
}

bool NetWriter::Packed(std::uint64_t& value) {
  std::uint64_t rest = value;
  // The loop body runs before the test, so zero still takes one byte. 300 leaves as 0xAC 0x02: its
  // low seven bits are 0x2C, marked with 0x80 because 2 remains, and then comes 2 itself.
  do {
    std::uint8_t byte = rest & 0x7f;
    rest >>= 7;
    if (rest) byte |= 0x80;
    _bytes.push_back(byte);
  } while (rest);
  return true;
}

bool NetWriter::Packed(std::uint32_t& value) {
  std::uint64_t wide = value;
  return Packed(wide);
}

bool NetWriter::PackedSigned(std::int32_t& value) {
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  // The sign moves to bit 0: 0, -1, 1, -2 become 0, 1, 2, 3. The shift is done on unsigned bits,
  // where losing the top bit is well defined.
  std::uint32_t zigzag = (bits << 1) ^ (value < 0 ? 0xffffffffu : 0u);
  return Packed(zigzag);
}

bool NetWriter::Float(float& value) {
  // The exact bit pattern is sent. NaN and infinity pass here, but the reader's Float refuses
  // them.
  std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  return UInt32(bits);
}

bool NetWriter::Double(double& value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  return UInt64(bits);
}

bool NetWriter::String(std::string& value, std::size_t maxLength) {
  // Writers are our own code: an over-long text is cut rather than sent unreadable.
  std::uint64_t length = value.size() < maxLength ? value.size() : maxLength;
  Packed(length);
  Put(value.data(), length);
  return true;
}

bool NetWriter::Blob(std::vector<std::uint8_t>& value, std::size_t maxLength) {
  std::uint64_t length = value.size() < maxLength ? value.size() : maxLength;
  // The length written is the one after the cut, so the prefix matches the bytes that follow it.
  Packed(length);
  Put(value.data(), length);
  return true;
}

bool NetReader::Fail(const char* reason) {
  if (_error.empty()) _error = reason;
  // Skipping to the end leaves Remaining at 0, so the unread bytes are not parsed as something
  // else.
  _offset = _bytes.size();
  return false;
}

bool NetReader::Take(void* data, std::size_t size) {
  if (Failed()) return false;
  // Comparing with what is left, rather than adding size to _offset, cannot overflow.
  if (Remaining() < size) return Fail("message is truncated");
  std::memcpy(data, _bytes.data() + _offset, size);
  _offset += size;
  return true;
}

bool NetReader::ExpectEnd() {
  // Fail moves the offset to the end, so AtEnd alone would accept a failed stream.
  if (Failed()) return false;
  if (!AtEnd()) return Fail("message has trailing bytes");
  return true;
}

bool NetReader::Byte(std::uint8_t& value) { return Take(&value, 1); }

bool NetReader::Bool(bool& value) {
  std::uint8_t byte = 0;
  if (!Take(&byte, 1)) return false;
  if (byte > 1) return Fail("bool is neither 0 nor 1");
  value = byte == 1;
  return true;
}

bool NetReader::UInt16(std::uint16_t& value) {
  if (!Take(&value, sizeof value)) return false;
  value = ToLittle(value);
  return true;
}

bool NetReader::UInt32(std::uint32_t& value) {
  if (!Take(&value, sizeof value)) return false;
  value = ToLittle(value);
  return true;
}

bool NetReader::UInt64(std::uint64_t& value) {
  if (!Take(&value, sizeof value)) return false;
  value = ToLittle(value);
  return true;
}

bool NetReader::Packed(std::uint64_t& value) {
  std::uint64_t result = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    std::uint8_t byte = 0;
    if (!Take(&byte, 1)) return false;
    std::uint64_t bits = byte & 0x7f;
    // Nine bytes fill bits 0 to 62, so the tenth, at shift 63, has room for a single bit. A larger
    // value there would lose bits in the shift.
    if (shift == 63 && bits > 1) return Fail("packed integer is too long");
    result |= bits << shift;
    if (!(byte & 0x80)) {
      value = result;
      return true;
    }
  }
  // Reached when the tenth byte still has its continuation bit set.
  return Fail("packed integer is too long");
}

bool NetReader::Packed(std::uint32_t& value) {
  std::uint64_t wide = 0;
  if (!Packed(wide)) return false;
  if (wide > std::numeric_limits<std::uint32_t>::max()) return Fail("packed integer exceeds 32 bits");
  value = static_cast<std::uint32_t>(wide);
  return true;
}

bool NetReader::PackedSigned(std::int32_t& value) {
  std::uint32_t zigzag = 0;
  if (!Packed(zigzag)) return false;
  // Undoes the zig-zag: ~(b) + 1 negates the low bit, giving all ones for 1 and zero for 0. For 3
  // that is 1 ^ 0xffffffff, which is -2.
  value = static_cast<std::int32_t>((zigzag >> 1) ^ (~(zigzag & 1) + 1));
  return true;
}

bool NetReader::Float(float& value) {
  std::uint32_t bits = 0;
  if (!UInt32(bits)) return false;
  float read = std::bit_cast<float>(bits);
  if (!std::isfinite(read)) return Fail("float is not finite");
  value = read;
  return true;
}

bool NetReader::Double(double& value) {
  std::uint64_t bits = 0;
  if (!UInt64(bits)) return false;
  double read = std::bit_cast<double>(bits);
  if (!std::isfinite(read)) return Fail("double is not finite");
  value = read;
  return true;
}

bool NetReader::String(std::string& value, std::size_t maxLength) {
  std::uint64_t length = 0;
  if (!Packed(length)) return false;
  if (length > maxLength) return Fail("text is longer than its limit");
  // Checked before assign, so a claimed length cannot cause an allocation larger than the bytes
  // that really arrived.
  if (length > Remaining()) return Fail("message is truncated");
  value.assign(reinterpret_cast<const char*>(_bytes.data() + _offset), length);
  _offset += length;
  return true;
}

bool NetReader::Blob(std::vector<std::uint8_t>& value, std::size_t maxLength) {
  std::uint64_t length = 0;
  if (!Packed(length)) return false;
  if (length > maxLength) return Fail("byte block is larger than its limit");
  if (length > Remaining()) return Fail("message is truncated");
  value.assign(_bytes.begin() + static_cast<std::ptrdiff_t>(_offset),
               _bytes.begin() + static_cast<std::ptrdiff_t>(_offset + length));
  _offset += length;
  return true;
}

bool NetReader::Raw(std::vector<std::uint8_t>& value, std::uint64_t length) {
  if (length > Remaining()) return Fail("message is truncated");
  value.assign(_bytes.begin() + static_cast<std::ptrdiff_t>(_offset),
               _bytes.begin() + static_cast<std::ptrdiff_t>(_offset + length));
  _offset += length;
  return true;
}

}  // namespace tamo::engine
