#include "console/format_pattern.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/texts.h"

namespace pelsor {
namespace {

// Each "%d" in turn gets the next number: signed decimal, no padding, over
// the whole 64-bit range.
TEST(FormatPatternTest, PutsEachNumberInItsSlot) {
  EXPECT_EQ(formatText("%d", {0}), "0");
  EXPECT_EQ(formatText("a%db", {-7}), "a-7b");
  EXPECT_EQ(formatText("%d %d", {2147483647, -2147483648LL}), "2147483647 -2147483648");
  EXPECT_EQ(formatText("%d", {4294967295LL}), "4294967295");
  EXPECT_EQ(formatText("%d%d", {-9223372036854775807LL - 1, 9223372036854775807LL}),
            "-92233720368547758089223372036854775807");
  EXPECT_EQ(formatText("no slot", {}), "no slot");
  EXPECT_EQ(formatText(texts::kFirstScore.shiftJis(), {15}),
            "\n\n\n\x90\xe6\x8d\x73(\x89\xa1):15 \x93\x5f\n");
}

// A pattern filled in again and again, as the score lines are, writes what
// a fresh one writes, whichever of its numbers changed or stayed, within
// the room maxSize() asks for.
TEST(FormatPatternTest, FilledInAgainWritesWhatAFreshOneWrites) {
  // Both scores in one pattern, in Japanese.
  constexpr std::string_view kScores = "\n\n\n先行(横):%d 点\n後攻(縦):%d 点\n";
  FormatPattern scores(kScores);
  const std::pair<std::int64_t, std::int64_t> turns[] = {{0, 0},
                                                         {1, 0},
                                                         {1, 4},
                                                         {1, 4},
                                                         {-1, 4},
                                                         {-1, -12},
                                                         {0, -12},
                                                         {2147483647, 0},
                                                         {-2147483648LL, 0},
                                                         {4294967295LL, 0},
                                                         {-9223372036854775807LL - 1, 7}};
  for (const auto& [first, second] : turns) {
    // Exactly maxSize() bytes, so that AddressSanitizer sees any write past them.
    std::vector<char> room(scores.maxSize());
    const char* const end = scores.fill(room.data(), {first, second});
    const char* const begin = room.data();
    EXPECT_EQ(std::string(begin, end), formatText(kScores, {first, second}))
        << first << " " << second;
  }
}

// The game ends a question's line itself at the end of input only where the
// question has not ended it.
TEST(FormatPatternTest, KnowsWhetherItsTextEndsALine) {
  struct Case {
    std::string_view pattern;
    bool ends_line;
  };
  const Case cases[] = {
      {"", false},
      {"\n", true},
      {"a%d\n", true},
      {"\n%d", false},
      {"%d\n%d", false},
      {texts::kSeedPrompt.shiftJis(), false},
      {texts::kFirstOrdinalQuestion.shiftJis(), true},
      {texts::kSecondOrdinalQuestion.utf8(), true},
      {texts::kClosing.shiftJis(), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatPattern(c.pattern).endsLine(), c.ends_line) << c.pattern;
}

}  // namespace
}  // namespace pelsor
