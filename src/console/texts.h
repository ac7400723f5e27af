// Every text the game shows, in one table: the Shift_JIS bytes that the game
// writes, beside the same text in UTF-8 for terminals that expect it. The
// UTF-8 form is also the readable one to check the bytes against. "%d"
// marks where a FormatPattern puts a number. TextForms holds the texts in
// the form that one output shows.

#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace pelsor {

enum class Encoding { ShiftJis, Utf8 };

struct Text {
  std::size_t index;  // its place in texts::kAll
  std::string_view shift_jis;
  std::string_view utf8;

  std::string_view in(Encoding encoding) const {
    return encoding == Encoding::ShiftJis ? shift_jis : utf8;
  }
};

namespace texts {

// Board cells: every cell is three characters wide, numbers right-aligned.
inline constexpr std::string_view kEmptyCell = "   ";
inline constexpr std::string_view kMarkerCell = "  +";
inline constexpr std::string_view kRowEnd = "\n";
// Ends the line of a question whose answer never came (the input ended).
inline constexpr std::string_view kLineEnd = "\n";

// clang-format off
// The greeting; the seed prompt follows on its own line.
inline constexpr Text kWelcome{0,
    "pelsor\x82\xd6\x82\xe6\x82\xa4\x82\xb1\x82\xbb\x81\x49\n",
    "pelsorへようこそ！\n"};

// "Start the game (enter a natural number):"
inline constexpr Text kSeedPrompt{1,
    "\x83\x51\x81\x5b\x83\x80\x82\xcc\x8a\x4a\x8e\x6e(\x8e\xa9\x91\x52\x90\x94\x82\xf0\x93\xfc\x97\xcd):",
    "ゲームの開始(自然数を入力):"};

// First player (across) to move.
inline constexpr Text kFirstPrompt{2,
    "\n\x90\xe6\x8d\x73(\x89\xa1):",
    "\n先行(横):"};

// Second player (down) to move.
inline constexpr Text kSecondPrompt{3,
    "\n\x8c\xe3\x8d\x55(\x8f\x63):",
    "\n後攻(縦):"};

// "Can't take": the mover's line holds no such number.
inline constexpr Text kNoMatch{4,
    "\n\x8e\xe6\x82\xea\x82\xdc\x82\xb9\x82\xf1\n\n\n",
    "\n取れません\n\n\n"};

// "Which %d, counting from the left, do you take?"
inline constexpr Text kFirstOrdinalQuestion{5,
    "\x8d\xb6\x82\xa9\x82\xe7\x89\xbd\x94\xd4\x96\xda\x82\xcc%d\x82\xf0\x8e\xe6\x82\xe8\x82\xdc\x82\xb7\x82\xa9?\n",
    "左から何番目の%dを取りますか?\n"};

// "Which %d, counting from the top, do you take?"
inline constexpr Text kSecondOrdinalQuestion{6,
    "\x8f\xe3\x82\xa9\x82\xe7\x89\xbd\x94\xd4\x96\xda\x82\xcc%d\x82\xf0\x8e\xe6\x82\xe8\x82\xdc\x82\xb7\x82\xa9?\n",
    "上から何番目の%dを取りますか?\n"};

// "Can't take": no such ordinal among the matches.
inline constexpr Text kOrdinalOutOfRange{7,
    "\n\n\x8e\xe6\x82\xea\x82\xdc\x82\xb9\x82\xf1\n",
    "\n\n取れません\n"};

// "First player wins!"
inline constexpr Text kFirstWins{8,
    "\x90\xe6\x8d\x73\x82\xcc\x8f\x9f\x82\xbf\x81\x49",
    "先行の勝ち！"};

// "Second player wins!"
inline constexpr Text kSecondWins{9,
    "\x8c\xe3\x8d\x55\x82\xcc\x8f\x9f\x82\xbf\x81\x49",
    "後攻の勝ち！"};

// Follows a win on the same line: "won by %d points".
inline constexpr Text kDifference{10,
    "--------------------\n%d\x93\x5f\x8d\xb7\n",
    "--------------------\n%d点差\n"};

// "Draw."
inline constexpr Text kDraw{11,
    "\x88\xf8\x82\xab\x95\xaa\x82\xaf.",
    "引き分け."};

// Both scores after every turn, First's then Second's ("点": points).
inline constexpr Text kScores{12,
    "\n\n\n\x90\xe6\x8d\x73(\x89\xa1):%d \x93\x5f\n\x8c\xe3\x8d\x55(\x8f\x63):%d \x93\x5f\n------------------------\n\n\n",
    "\n\n\n先行(横):%d 点\n後攻(縦):%d 点\n------------------------\n\n\n"};

// The closing wait.
inline constexpr Text kClosing{13,
    "press any key",
    "press any key"};

// Before a person's move, when hints are on; the numbers of the mover's
// line follow, each with the margin it leads to. "Hint".
inline constexpr Text kHint{14,
    "\x83\x71\x83\x93\x83\x67",
    "ヒント"};

// In a hint, after a number that stands more than once in the line:
// "(the %d-th)".
inline constexpr Text kHintOrdinal{15,
    "(%d\x94\xd4\x96\xda)",
    "(%d番目)"};

// After the final scores, when hints are on: "Review:".
inline constexpr Text kReviewHeading{16,
    "\x90\x55\x82\xe8\x95\xd4\x82\xe8:\n",
    "振り返り:\n"};

// A review line: "Move %d: %d", ...
inline constexpr Text kReviewMove{17,
    "%d\x8e\xe8\x96\xda: %d",
    "%d手目: %d"};

// ... "taken; the best was %d", ...
inline constexpr Text kReviewBest{18,
    "\x82\xf0\x8e\xe6\x82\xc1\x82\xbd \x8d\xc5\x91\x50\x82\xcd%d",
    "を取った 最善は%d"};

// ... "(%d points lost)".
inline constexpr Text kReviewLost{19,
    " (%d\x93\x5f\x91\xb9)\n",
    " (%d点損)\n"};

// "Review: no move lost points."
inline constexpr Text kReviewNoLoss{20,
    "\x90\x55\x82\xe8\x95\xd4\x82\xe8: \x93\x5f\x82\xf0\x8e\xb8\x82\xc1\x82\xbd\x8e\xe8\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\n",
    "振り返り: 点を失った手はありません\n"};

// After the review's first lines: "and %d more moves".
inline constexpr Text kReviewMore{21,
    "\x82\xd9\x82\xa9%d\x8e\xe8\n",
    "ほか%d手\n"};

// What --help shows.
inline constexpr Text kHelp{22,
    "\x8e\x67\x82\xa2\x95\xfb: pelsor [\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93]\n"
    "Usage: pelsor [OPTION]...\n"
    "\x90\x94\x82\xf0\x8e\xe6\x82\xe8\x8d\x87\x82\xa4\x83\x51\x81\x5b\x83\x80\x81\x42\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93\x82\xaa\x82\xc8\x82\xaf\x82\xea\x82\xce\x93\xf1\x90\x6c\x82\xc5\x88\xea\x82\xc2\x82\xcc\x83\x4c\x81\x5b\x83\x7b\x81\x5b\x83\x68\x82\xf0\x8e\x67\x82\xa4\x81\x42\n"
    "A number-taking game; with no option, for two players at one keyboard.\n"
    "\n"
    "  --computer=first|second  \x83\x52\x83\x93\x83\x73\x83\x85\x81\x5b\x83\x5e\x81\x5b\x82\xaa\x90\xe6\x8d\x73\x82\xa9\x8c\xe3\x8d\x55\x82\xf0\x8e\xf3\x82\xaf\x8e\x9d\x82\xc2\n"
    "                           the computer plays first or second\n"
    "  --level=random|greedy|perfect\n"
    "                           \x83\x52\x83\x93\x83\x73\x83\x85\x81\x5b\x83\x5e\x81\x5b\x82\xcc\x8b\xad\x82\xb3: \x82\xc5\x82\xbd\x82\xe7\x82\xdf\x81\x41\x96\xda\x90\xe6\x82\xcc\x8d\xc5\x91\xe5\x81\x41\n"
    "                           \x8d\xc5\x91\x50 (\x8a\xf9\x92\xe8\x82\xcd perfect)\n"
    "                           its strength: by chance, the largest number,\n"
    "                           best play (default: perfect)\n"
    "  --hint                   \x8e\xe8\x94\xd4\x82\xb2\x82\xc6\x82\xc9\x8e\xe6\x82\xea\x82\xe9\x90\x94\x82\xc6\x8d\xc5\x91\x50\x82\xcc\x8d\xb7\x82\xf0\x8e\xa6\x82\xb5\x81\x41\x8d\xc5\x8c\xe3\x82\xc9\x90\x55\x82\xe8\x95\xd4\x82\xe9\n"
    "                           show each number's margin under best play before\n"
    "                           every move, and review the moves at the end\n"
    "  --solve                  \x95\x57\x8f\x80\x93\xfc\x97\xcd\x82\xcc\x8e\xed\x82\xb2\x82\xc6\x82\xc9\x81\x75\x8e\xed \x8d\xb7\x81\x76\x82\xf0\x88\xea\x8d\x73\x82\xb8\x82\xc2\x8f\x91\x82\xad\n"
    "                           for each seed read, write \x22SEED MARGIN\x22: the first\n"
    "                           player's margin under best play; play no game\n"
    "  --help                   \x82\xb1\x82\xcc\x90\xe0\x96\xbe\x82\xf0\x95\x5c\x8e\xa6\x82\xb7\x82\xe9 / show this help\n"
    "  --version                \x94\xc5\x82\xf0\x95\x5c\x8e\xa6\x82\xb7\x82\xe9 / show the version\n",
    "使い方: pelsor [オプション]\n"
    "Usage: pelsor [OPTION]...\n"
    "数を取り合うゲーム。オプションがなければ二人で一つのキーボードを使う。\n"
    "A number-taking game; with no option, for two players at one keyboard.\n"
    "\n"
    "  --computer=first|second  コンピューターが先行か後攻を受け持つ\n"
    "                           the computer plays first or second\n"
    "  --level=random|greedy|perfect\n"
    "                           コンピューターの強さ: でたらめ、目先の最大、\n"
    "                           最善 (既定は perfect)\n"
    "                           its strength: by chance, the largest number,\n"
    "                           best play (default: perfect)\n"
    "  --hint                   手番ごとに取れる数と最善の差を示し、最後に振り返る\n"
    "                           show each number's margin under best play before\n"
    "                           every move, and review the moves at the end\n"
    "  --solve                  標準入力の種ごとに「種 差」を一行ずつ書く\n"
    "                           for each seed read, write \"SEED MARGIN\": the first\n"
    "                           player's margin under best play; play no game\n"
    "  --help                   この説明を表示する / show this help\n"
    "  --version                版を表示する / show the version\n"};

// clang-format on

// Every text above, for checks that must cover them all.
inline constexpr const Text* kAll[] = {
    &kWelcome,
    &kSeedPrompt,
    &kFirstPrompt,
    &kSecondPrompt,
    &kNoMatch,
    &kFirstOrdinalQuestion,
    &kSecondOrdinalQuestion,
    &kOrdinalOutOfRange,
    &kFirstWins,
    &kSecondWins,
    &kDifference,
    &kDraw,
    &kScores,
    &kClosing,
    &kHint,
    &kHintOrdinal,
    &kReviewHeading,
    &kReviewMove,
    &kReviewBest,
    &kReviewLost,
    &kReviewNoLoss,
    &kReviewMore,
    &kHelp,
};

// Every entry's index is its place.
static_assert([] {
  for (std::size_t i = 0; i < std::size(kAll); ++i) {
    if (kAll[i]->index != i) return false;
  }
  return true;
}());

}  // namespace texts

// Every text in the form that one output shows: the stored Shift_JIS or
// UTF-8 bytes, or forms converted once, at start-up, for a terminal whose
// locale uses another character set.
class TextForms {
 public:
  // Converts a piece of text, whole, from UTF-8 into the target character
  // set, ending in its initial shift state; nothing when the piece cannot be
  // converted exactly (so that converting back gives it unchanged).
  using Converter = std::function<std::optional<std::string>(std::string_view utf8)>;

  // The stored forms.
  explicit TextForms(Encoding encoding);

  // Every text converted from its UTF-8 form. Nothing when any text does not
  // convert exactly, when ASCII (the board, the digits of the numbers) would
  // not stay as it is, or when a "%d" would not stay one slot: the caller
  // then falls back to a stored form.
  static std::optional<TextForms> convert(const Converter& converter);

  std::string_view operator[](const Text& text) const { return forms_[text.index]; }

 private:
  TextForms() = default;

  std::array<std::string, std::size(texts::kAll)> forms_;
};

}  // namespace pelsor
