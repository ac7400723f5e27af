#include "console/number_reader.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace pelsor {

namespace {

// Space and the five bytes from 0x09 up (\t \n \v \f \r): never the
// locale's idea of space, and never a byte of a Shift_JIS character.
// Branch-free, so that countWhiteSpace() vectorizes.
bool isWhiteSpace(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte == ' ') | (static_cast<unsigned char>(byte - '\t') < 5);
}

// The length of the white space that `bytes` starts with. Long runs (a flood
// of blank lines) are checked a block at a time without early exits, which
// the compiler turns into vector code.
std::size_t countWhiteSpace(std::string_view bytes) {
  constexpr std::size_t kBlock = 64;
  std::size_t count = 0;
  while (bytes.size() - count >= kBlock) {
    unsigned char other = 0;
    for (std::size_t i = 0; i < kBlock; ++i) other |= !isWhiteSpace(bytes[count + i]);
    if (other != 0) break;
    count += kBlock;
  }
  while (count < bytes.size() && isWhiteSpace(bytes[count])) ++count;
  return count;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Consumes white space; returns the first other byte, left unconsumed, or
// nothing at the end of input.
std::optional<char> skipWhiteSpace(ByteReader& input) {
  for (std::string_view bytes = input.available(); !bytes.empty(); bytes = input.available()) {
    const std::size_t count = countWhiteSpace(bytes);
    input.consume(count);
    if (count < bytes.size()) return bytes[count];
  }
  return std::nullopt;
}

void discardLine(ByteReader& input) {
  for (std::string_view bytes = input.available(); !bytes.empty(); bytes = input.available()) {
    const auto* line_end = static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
    if (line_end != nullptr) {
      input.consume(static_cast<std::size_t>(line_end - bytes.data()) + 1);
      return;
    }
    input.consume(bytes.size());
  }
}

// Reduces as it reads, so the value is exact modulo 2^32 at any length.
std::uint32_t readDigits(ByteReader& input) {
  std::uint32_t value = 0;
  for (std::string_view bytes = input.available(); !bytes.empty(); bytes = input.available()) {
    std::size_t count = 0;
    while (count < bytes.size() && isDigit(bytes[count])) {
      value = value * 10u + static_cast<std::uint32_t>(bytes[count] - '0');
      ++count;
    }
    input.consume(count);
    if (count < bytes.size()) break;
  }
  return value;
}

}  // namespace

ReadResult readNumber(ByteReader& input) {
  const std::optional<char> first = skipWhiteSpace(input);
  if (!first) return {ReadStatus::EndOfInput, 0};
  char next = *first;

  const bool has_sign = next == '+' || next == '-';
  const bool negative = next == '-';
  if (has_sign) {
    input.consume(1);
    const std::string_view after_sign = input.available();
    next = after_sign.empty() ? '\0' : after_sign.front();
  }
  if (!isDigit(next)) {
    discardLine(input);
    return {ReadStatus::NotANumber, 0};
  }

  const std::uint32_t magnitude = readDigits(input);
  return {ReadStatus::Number, static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude)};
}

}  // namespace pelsor
