// Texts with numbers in them: a pattern with "%d" slots, prepared once and
// filled in many times, as the prompts and the score lines are every turn.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace pelsor {

// The most bytes a number takes in a formatted text.
inline constexpr std::size_t kMaxNumberText = 20;

// Where a number goes in a pattern.
inline constexpr std::string_view kNumberSlot = "%d";

// A text with "%d" slots for numbers, prepared once to be filled in many
// times, as the prompts and the score lines are every turn. "%" is never the
// second byte of a Shift_JIS character, so any "%d" found is a real one.
//
// A long game writes millions of turns, so filling in is kept to a few dozen
// instructions: the slots are found once; each slot keeps the digits of the
// number it last held, since a turn changes at most one of the two scores;
// and text is copied in whole chunks of kChunk bytes, from storage padded for
// it, because a fixed-size copy is a couple of vector moves where a call to
// copy a few bytes costs more than the rest of the turn.
class FormatPattern {
 public:
  static constexpr std::size_t kMaxSlots = 3;

  // REQUIRES: at most kMaxSlots "%d" in the pattern.
  explicit FormatPattern(std::string_view pattern);

  // The room fill() needs: the longest text it can write, and the part of a
  // chunk that may land past its end.
  std::size_t maxSize() const { return size_ + kMaxNumberText * slot_count_ + kChunk; }

  // Writes the text from `at` with each "%d", in order, replaced by the next
  // number in decimal, with a minus sign where negative and no padding, and
  // returns the end of the text. The bytes after it, up to maxSize(), may be
  // overwritten.
  // REQUIRES: as many numbers as the pattern has "%d"; room for maxSize().
  char* fill(char* at, std::initializer_list<std::int64_t> numbers = {});

  // Whether the filled-in text ends with a line end.
  bool endsLine() const { return ends_line_; }

 private:
  static constexpr std::size_t kChunk = 16;

  struct Slot {
    std::size_t offset = 0;  // where the number goes in text_
    std::int64_t number = 0;
    std::array<char, 2 * kChunk> digits{'0'};  // room for any number, rounded up to chunks
    std::size_t length = 1;
  };

  // The pattern without its "%d", then a chunk of zeros that the last copy
  // may read. Allocated to the byte, so that a read past the padding is a
  // heap overflow that AddressSanitizer reports.
  std::unique_ptr<char[]> text_;
  std::size_t size_ = 0;
  std::array<Slot, kMaxSlots> slots_{};
  std::size_t slot_count_ = 0;
  bool ends_line_ = false;
};

// The pattern filled in, as a string.
// REQUIRES: as for FormatPattern and fill().
std::string formatText(std::string_view pattern, std::initializer_list<std::int64_t> numbers);

}  // namespace pelsor
