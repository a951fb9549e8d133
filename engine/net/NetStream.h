#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tamo::engine {

class Runtime;

// Byte streams for network messages. Every message has one templated Serialize(Stream&)
// that both writes and reads, so the two forms cannot drift apart:
//
//   template <class S> bool Serialize(S& s) { return s.Packed(netId) && s.String(name, 64); }
//
// A writer always succeeds. A reader checks every read against the bytes that are left
// and every count and size against its cap; the first failure is kept as a message and
// every later read fails too, so a message is either read whole or dropped.
class NetWriter {
 public:
  static constexpr bool IsReading = false;
  static constexpr bool IsWriting = true;

  explicit NetWriter(Runtime* runtime = nullptr) : _runtime(runtime) {}

  bool Byte(std::uint8_t& value);
  bool Bool(bool& value);
  bool UInt16(std::uint16_t& value);
  bool UInt32(std::uint32_t& value);
  bool UInt64(std::uint64_t& value);
  // Variable-length: seven bits a byte, low bits first.
  bool Packed(std::uint64_t& value);
  bool Packed(std::uint32_t& value);
  // Zig-zag, then packed: small negative numbers stay short.
  bool PackedSigned(std::int32_t& value);
  bool Float(float& value);
  bool Double(double& value);
  bool String(std::string& value, std::size_t maxLength);
  bool Blob(std::vector<std::uint8_t>& value, std::size_t maxLength);
  bool Fail(const char*) { return false; }

  // Appends raw bytes (a body written by another writer).
  void Append(std::span<const std::uint8_t> bytes) {
    _bytes.insert(_bytes.end(), bytes.begin(), bytes.end());
  }
  const std::vector<std::uint8_t>& Bytes() const { return _bytes; }
  std::vector<std::uint8_t> Take() { return std::move(_bytes); }
  std::size_t Size() const { return _bytes.size(); }
  Runtime* GetRuntime() const { return _runtime; }

 private:
  void Put(const void* data, std::size_t size);

  std::vector<std::uint8_t> _bytes;
  Runtime* _runtime;
};

class NetReader {
 public:
  static constexpr bool IsReading = true;
  static constexpr bool IsWriting = false;

  explicit NetReader(std::span<const std::uint8_t> bytes, Runtime* runtime = nullptr)
      : _bytes(bytes), _runtime(runtime) {}

  bool Byte(std::uint8_t& value);
  bool Bool(bool& value);
  bool UInt16(std::uint16_t& value);
  bool UInt32(std::uint32_t& value);
  bool UInt64(std::uint64_t& value);
  bool Packed(std::uint64_t& value);
  bool Packed(std::uint32_t& value);
  bool PackedSigned(std::int32_t& value);
  // Non-finite floats are refused: nothing the game sends is NaN or infinite.
  bool Float(float& value);
  bool Double(double& value);
  bool String(std::string& value, std::size_t maxLength);
  bool Blob(std::vector<std::uint8_t>& value, std::size_t maxLength);
  // Exactly `length` bytes, with no length of their own on the wire.
  bool Raw(std::vector<std::uint8_t>& value, std::uint64_t length);

  // Marks the stream failed with a reason (the first reason is kept).
  bool Fail(const char* reason);
  bool Failed() const { return !_error.empty(); }
  const std::string& Error() const { return _error; }
  std::size_t Remaining() const { return _bytes.size() - _offset; }
  bool AtEnd() const { return _offset == _bytes.size(); }
  // Fails unless every byte was read: trailing bytes mean sender and reader disagree.
  bool ExpectEnd();
  std::span<const std::uint8_t> Rest() const { return _bytes.subspan(_offset); }
  Runtime* GetRuntime() const { return _runtime; }

 private:
  bool Take(void* data, std::size_t size);

  std::span<const std::uint8_t> _bytes;
  std::size_t _offset = 0;
  std::string _error;
  Runtime* _runtime;
};

}  // namespace tamo::engine
