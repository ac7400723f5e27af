// Fuzzes readNumber on arbitrary bytes, split into reads of varying size:
// every call makes progress or reports the end, and agrees with a simple
// reference reader that sees the whole input at once.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/memory_stream.h"
#include "console/number_reader.h"

namespace {

using pelsor::ReadResult;
using pelsor::ReadStatus;

struct Reference {
  std::string_view input;
  std::size_t at = 0;

  bool space(std::size_t i) const {
    return i < input.size() &&
           std::string_view(" \t\n\v\f\r").find(input[i]) != std::string_view::npos;
  }
  bool digit(std::size_t i) const { return i < input.size() && input[i] >= '0' && input[i] <= '9'; }

  ReadResult next() {
    while (space(at)) ++at;
    if (at == input.size()) return {ReadStatus::EndOfInput, 0};
    bool negative = false;
    std::size_t digits = at;
    if (input[at] == '+' || input[at] == '-') {
      negative = input[at] == '-';
      digits = at + 1;
    }
    if (!digit(digits)) {
      const std::size_t line_end = input.find('\n', at);
      at = line_end == std::string_view::npos ? input.size() : line_end + 1;
      return {ReadStatus::NotANumber, 0};
    }
    // The value modulo 2^32, kept small in 64 bits.
    std::uint64_t value = 0;
    for (at = digits; digit(at); ++at)
      value = (value * 10 + static_cast<unsigned>(input[at] - '0')) % (1ull << 32);
    if (negative) value = ((1ull << 32) - value) % (1ull << 32);
    const std::int64_t signed_value = value >= (1ull << 31)
                                          ? static_cast<std::int64_t>(value) - (1ll << 32)
                                          : static_cast<std::int64_t>(value);
    return {ReadStatus::Number, static_cast<std::int32_t>(signed_value)};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = data[0] % 8 == 0 ? static_cast<std::size_t>(-1) : data[0] % 8;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  pelsor::StringSource source(input, chunk);
  pelsor::ByteReader reader(source);
  Reference reference{input};
  std::size_t consumed = 0;
  for (;;) {
    const ReadResult got = pelsor::readNumber(reader);
    const ReadResult expected = reference.next();
    if (got != expected) std::abort();
    // available() may read more from the source: call it first.
    const std::size_t unconsumed = reader.available().size();
    const std::size_t now_consumed = input.size() - source.remaining() - unconsumed;
    if (now_consumed != reference.at) std::abort();
    if (got.status == ReadStatus::EndOfInput) break;
    if (now_consumed <= consumed) std::abort();  // no progress
    consumed = now_consumed;
  }
  return 0;
}
