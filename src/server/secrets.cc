/*
 * Makes random tokens and SHA-256 digests through OpenSSL and writes both as lower-case hex with
 * the shared hex() helper. isToken() accepts exactly what randomToken() writes, gameTag() reuses
 * sha256Hex(), and equalInConstantTime() compares two such strings with CRYPTO_memcmp.
 */
#include "server/secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>

namespace pelsor::server {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

// Two digits per byte, high nibble first: 0x3c becomes "3c"; `count` bounds the read, since a
// digest array is larger than the digest.
template <typename Bytes>
std::string hex(const Bytes& bytes, std::size_t count) {
  std::string text;
  text.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0x0f];
  }
  return text;
}

}  // namespace

std::optional<std::string> randomToken() {
  std::array<unsigned char, kTokenDigits / 2> bytes{};
  // 16 random bytes become the 32 digits of kTokenDigits; a failed RAND_bytes leaves no token
  // rather than a weak one.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
  return hex(bytes, bytes.size());
}

bool isToken(std::string_view text) {
  // Only lower-case digits pass, since kHexDigits holds no upper-case letters.
  return text.size() == kTokenDigits &&
         text.find_first_not_of(kHexDigits) == std::string_view::npos;
}

std::string sha256Hex(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    // Only a broken library fails here; an empty hash matches no secret.
    return {};
  }
  // SHA-256 sets `length` to 32, giving 64 digits.
  return hex(digest, length);
}

bool equalInConstantTime(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string gameTag(std::string_view id) {
  constexpr std::size_t kTagDigits = 8;
  // Eight of the 64 digits: the same id always gives the same tag.
  return sha256Hex(id).substr(0, kTagDigits);
}

}  // namespace pelsor::server
