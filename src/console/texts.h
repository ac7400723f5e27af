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
