/*
 * Computes SHA-256 and HMAC-SHA-256 with OpenSSL's one-call functions, each filling a 32-byte
 * array that is returned by value; no state is kept between calls.
 */
#include "engine/platform/Sha256.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace tamo::engine {
namespace {

// HMAC wants the message as unsigned char; this only views the same bytes, without copying.
const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

Sha256Digest Sha256(std::string_view data) {
  Sha256Digest digest{};
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return digest;
}

Sha256Digest HmacSha256(std::string_view key, std::string_view message) {
  Sha256Digest digest{};
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), Bytes(message), message.size(), digest.data(),
       &length);
  return digest;
}

}  // namespace tamo::engine
