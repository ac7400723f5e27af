#include "console/number_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/memory_stream.h"

namespace pelsor {
namespace {

constexpr ReadResult kEnd{ReadStatus::EndOfInput, 0};
constexpr ReadResult kNaN{ReadStatus::NotANumber, 0};
constexpr ReadResult n(std::int32_t value) { return {ReadStatus::Number, value}; }

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

std::string describe(const std::vector<ReadResult>& results) {
  std::string text;
  for (const ReadResult& r : results) {
    text += r.status == ReadStatus::Number       ? std::to_string(r.value)
            : r.status == ReadStatus::NotANumber ? "NaN"
                                                 : "EOF";
    text += ' ';
  }
  return text;
}

// Reads until the end of input. Each call must consume something, so more
// results than input bytes means a call made no progress.
std::vector<ReadResult> readAll(std::string_view input, std::size_t chunk) {
  StringSource source(input, chunk);
  ByteReader reader(source);
  std::vector<ReadResult> results;
  do {
    results.push_back(readNumber(reader));
  } while (results.back() != kEnd && results.size() <= input.size() + 1);
  return results;
}

struct ReaderCase {
  std::string input;
  std::vector<ReadResult> expected;
};

TEST(ReadNumberTest, ReadsEachAnswerAndSkipsTheLineOfANonNumber) {
  const ReaderCase cases[] = {
      {"", {kEnd}},
      {"\n\n \t\n", {kEnd}},
      {"\n\n42\n", {n(42), kEnd}},
      {" \t 7", {n(7), kEnd}},
      {"\r\n3\r\n\v\f8", {n(3), n(8), kEnd}},
      {"+5\n", {n(5), kEnd}},
      {"007\n", {n(7), kEnd}},
      {"-0\n", {n(0), kEnd}},
      {"-12\n", {n(-12), kEnd}},
      // No hex: the 0 is read and "x1A" is the next answer, a non-number.
      {"0x1A\n3\n", {n(0), kNaN, n(3), kEnd}},
      {"5x\n6", {n(5), kNaN, n(6), kEnd}},
      {"1e5\n", {n(1), kNaN, kEnd}},
      // The bytes just outside the digits, '/' and ':', end a number or
      // begin a non-number.
      {"5:\n6", {n(5), kNaN, n(6), kEnd}},
      {"9/\n6", {n(9), kNaN, n(6), kEnd}},
      {":\n6", {kNaN, n(6), kEnd}},
      {"/\n6", {kNaN, n(6), kEnd}},
      {"-:5\n6", {kNaN, n(6), kEnd}},
      {"- 5\n6\n", {kNaN, n(6), kEnd}},
      {"--5\n", {kNaN, kEnd}},
      {"+\n5", {kNaN, n(5), kEnd}},
      {"-", {kNaN, kEnd}},
      {"12 34\n", {n(12), n(34), kEnd}},
      {"abc def 9\n9\n", {kNaN, n(9), kEnd}},
      {"12", {n(12), kEnd}},
      // A full-width space, in Shift_JIS and in UTF-8, is not white space.
      {"\x81\x40"
       "5\n7",
       {kNaN, n(7), kEnd}},
      {"\xe3\x80\x80"
       "5\n7",
       {kNaN, n(7), kEnd}},
      {"\xff\n\x80\n1", {kNaN, kNaN, n(1), kEnd}},
      // White space is exactly space and 0x09 to 0x0D: the bytes just outside
      // (and the Latin-1 spaces) begin a non-number.
      {"\x08"
       "5\n7",
       {kNaN, n(7), kEnd}},
      {"\x0e"
       "5\n7",
       {kNaN, n(7), kEnd}},
      {"\x1f"
       "5\n7",
       {kNaN, n(7), kEnd}},
      {"\x7f"
       "5\n7",
       {kNaN, n(7), kEnd}},
      {"\x85"
       "5\n7",
       {kNaN, n(7), kEnd}},
      {"\xa0"
       "5\n7",
       {kNaN, n(7), kEnd}},
      {"\x1f\x21"
       "5\n7",
       {kNaN, n(7), kEnd}},
      // The same after long runs, which are scanned a block at a time.
      {std::string(300, '\n') + "\x08\n7", {kNaN, n(7), kEnd}},
      {std::string(300, '\n') + "\x0e\n7", {kNaN, n(7), kEnd}},
      {std::string(300, ' ') + "\x1f\n7", {kNaN, n(7), kEnd}},
      {std::string(300, ' ') + "\x21\n7", {kNaN, n(7), kEnd}},
      {std::string(300, '\n') + std::string(300, ' ') + "\x0e\n7", {kNaN, n(7), kEnd}},
      // Wrap-around to the low 32 bits, in two's complement.
      {"2147483647", {n(kInt32Max), kEnd}},
      {"2147483648", {n(kInt32Min), kEnd}},
      {"-2147483648", {n(kInt32Min), kEnd}},
      {"-2147483649", {n(kInt32Max), kEnd}},
      {"4294967295 4294967297", {n(-1), n(1), kEnd}},
      {"-18446744073709551617", {n(-1), kEnd}},
      {"99999999999999999999", {n(1661992959), kEnd}},
      {"1234567890123456789012345678901234567890", {n(-834729262), kEnd}},
      {"00000000000000000000000000000000000000000000000000000000000000012", {n(12), kEnd}},
  };
  // Whole, and one byte per read as from a slow pipe: block edges must not
  // split a sign from its digits or a number in two.
  for (std::size_t chunk : {static_cast<std::size_t>(-1), std::size_t{1}, std::size_t{2}}) {
    for (const ReaderCase& c : cases) {
      EXPECT_EQ(describe(readAll(c.input, chunk)), describe(c.expected))
          << "input \"" << c.input << "\", chunk " << chunk;
    }
  }
}

// The rest of a line stays unread for the next call, and only the line of a
// non-number is discarded.
TEST(ReadNumberTest, LeavesTheRestOfTheLineForTheNextCall) {
  StringSource source("12 abc\n34\n");
  ByteReader reader(source);
  EXPECT_EQ(readNumber(reader), n(12));
  EXPECT_EQ(reader.available(), " abc\n34\n");
  EXPECT_EQ(readNumber(reader), kNaN);
  EXPECT_EQ(reader.available(), "34\n");
  EXPECT_EQ(readNumber(reader), n(34));
  EXPECT_EQ(reader.available(), "\n");
}

// A number longer than the reader's block, and a non-number line longer than
// several blocks, are read in constant memory.
TEST(ReadNumberTest, LinesLongerThanABlock) {
  std::string digits(3 * ByteReader::kBlockSize + 5, '0');
  digits += "42\n7";
  EXPECT_EQ(describe(readAll(digits, static_cast<std::size_t>(-1))), describe({n(42), n(7), kEnd}));

  std::string letters(5 * ByteReader::kBlockSize, 'x');
  letters += "\n-9";
  EXPECT_EQ(describe(readAll(letters, static_cast<std::size_t>(-1))),
            describe({kNaN, n(-9), kEnd}));

  std::string blanks(4 * ByteReader::kBlockSize, '\n');
  blanks += "+3";
  EXPECT_EQ(describe(readAll(blanks, 1000)), describe({n(3), kEnd}));
}

// Once the input has ended, it stays ended: the source is not asked again,
// so a player who typed 12 and Ctrl-D need not press Ctrl-D twice.
TEST(ReadNumberTest, NeverReadsAgainAfterTheEnd) {
  ScriptedSource source({"12", "", "34\n"});
  ByteReader reader(source);
  EXPECT_EQ(readNumber(reader), n(12));
  EXPECT_EQ(readNumber(reader), kEnd);
  EXPECT_EQ(readNumber(reader), kEnd);
  EXPECT_EQ(source.readsMade(), 2u);
}

// Long runs are scanned a block at a time: a byte that ends a run must be
// found at every offset of the run, across the reader's own blocks and the
// source's reads, whatever was consumed before the run (a discarded line
// may leave hundreds of spaces right before it).
TEST(ReadNumberTest, RunsEndAtEveryOffset) {
  constexpr std::size_t kLongestRun = 3 * 256 + 1;
  const std::string white_space = " \t\n\v\f\r";
  const std::string discarded_line = "x" + std::string(kLongestRun, ' ') + "\n";
  for (std::size_t length = 0; length <= kLongestRun; ++length) {
    // White space of every kind mixed, and blank lines with one space in the
    // middle of them.
    std::string mixed;
    for (std::size_t i = 0; i < length; ++i) mixed += white_space[(i * 7 + length) % 6];
    std::string blank_lines(length, '\n');
    if (length != 0) blank_lines[length / 2] = ' ';
    for (const std::string* run : {&mixed, &blank_lines}) {
      const char* const kind = run == &mixed ? "mixed" : "blank lines";
      for (std::size_t chunk : {static_cast<std::size_t>(-1), std::size_t{97}}) {
        // What follows the digit is long too, so that the digit can also
        // start a block of the scan.
        const std::string input = *run + "7" + std::string(kLongestRun, ' ') + "x\n-4";
        EXPECT_EQ(describe(readAll(input, chunk)), describe({n(7), kNaN, n(-4), kEnd}))
            << kind << " run of " << length << ", chunk " << chunk;
        EXPECT_EQ(describe(readAll(discarded_line + input, chunk)),
                  describe({kNaN, n(7), kNaN, n(-4), kEnd}))
            << kind << " run of " << length << " after a discarded line, chunk " << chunk;
      }
    }
  }
}

// The value of a digit run, as one digit at a time modulo 2^32 gives it.
std::int32_t foldDigits(std::string_view digits, bool negative) {
  std::uint32_t value = 0;
  for (char digit : digits) value = value * 10u + static_cast<std::uint32_t>(digit - '0');
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

// Numbers of every length, read whole or split between two reads at every
// offset, give the value of the one-digit-at-a-time rule.
TEST(ReadNumberTest, NumbersOfEveryLengthSplitAnywhere) {
  std::mt19937 random(9);
  for (std::size_t length = 1; length <= 300; ++length) {
    std::string digits;
    for (std::size_t i = 0; i < length; ++i) digits += static_cast<char>('0' + random() % 10);
    for (const char* sign : {"", "+", "-"}) {
      const std::string input = sign + digits + " 5";
      const ReadResult expected = n(foldDigits(digits, *sign == '-'));
      for (std::size_t split = 1; split < input.size(); ++split) {
        ScriptedSource source({input.substr(0, split), input.substr(split)});
        ByteReader reader(source);
        const std::vector<ReadResult> results = {readNumber(reader), readNumber(reader)};
        ASSERT_EQ(describe(results), describe({expected, n(5)}))
            << sign << length << " digits, split at " << split;
      }
    }
  }
}

}  // namespace
}  // namespace pelsor
