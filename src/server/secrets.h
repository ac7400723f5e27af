// Game ids and seats' secrets: 128 random bits from the operating system's
// generator (through OpenSSL), written as 32 lower-case hexadecimal digits;
// the SHA-256 that the database keeps instead of a secret; and a comparison
// that takes the same time wherever the strings differ; and the short tag
// that names a game in the log, since its id is its invitation.

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelsor::server {

inline constexpr std::size_t kTokenDigits = 32;

// Nothing when the generator fails (it is not seeded yet).
std::optional<std::string> randomToken();

// Whether `text` is written as randomToken() writes.
bool isToken(std::string_view text);

// The SHA-256 of `text`, as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view text);

// Whether the two are equal, in a time that does not depend on where they
// differ (only on their lengths).
bool equalInConstantTime(std::string_view a, std::string_view b);

// A game as the log names it: the first digits of its id's SHA-256, enough
// to follow one game through the log and useless to join it.
std::string gameTag(std::string_view id);

}  // namespace pelsor::server
