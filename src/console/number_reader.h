// Reads one integer answer from the input, the way every question of the
// game reads it.

#pragma once

#include <cstdint>

#include "console/byte_stream.h"

namespace pelsor {

enum class ReadStatus { Number, NotANumber, EndOfInput };

struct ReadResult {
  ReadStatus status = ReadStatus::EndOfInput;
  std::int32_t value = 0;  // set for ReadStatus::Number only

  friend bool operator==(const ReadResult&, const ReadResult&) = default;
};

// Skips ASCII white space (space, \t, \n, \v, \f, \r), then reads an optional
// sign and decimal digits, stopping before the first byte that is not a
// digit: that byte and the rest of its line stay for the next call. The value
// is the number typed reduced to its low 32 bits in two's complement,
// whatever its length. A sign must be followed directly by a digit.
//
// Anything else is NotANumber, and the rest of its line is discarded, line
// feed included, so the next call starts on a fresh line. EndOfInput when
// the input ends before anything but white space.
//
// Every call consumes at least one byte or reports EndOfInput, and uses
// constant memory however long the input or its lines.
ReadResult readNumber(ByteReader& input);

// Whether a byte is the white space that separates answers: space, \t, \n,
// \v, \f, \r.
bool isAnswerWhiteSpace(char byte);

}  // namespace pelsor
