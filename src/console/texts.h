// Every text the game shows, by name. The texts themselves are written
// once per language, in readable UTF-8, in console/catalogue/ (ja.texts,
// en.texts); the build makes the Shift_JIS bytes from the Japanese one.
// "%d" marks where a FormatPattern puts a number. TextForms holds the texts
// of one language in the form that one output shows.

#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelsor {

enum class Encoding { ShiftJis, Utf8 };

// The languages the game speaks. Japanese is the default, whatever the
// locale: the game is Japanese by design.
enum class Language { Japanese, English };

struct LanguageEntry {
  Language language;
  std::string_view name;  // on the command line (--lang) and the page
  // The widest line the game writes in this language, in columns: the
  // page's terminal is 40 wide. The catalogue's texts are broken to fit,
  // and the game breaks the lines it puts together (hints, the review) at
  // a space between two items (in Japanese, after the punctuation that
  // leads an item), counting a wide character as two columns.
  std::size_t line_width;
  // Whether its game for two with no option keeps a fixed dialogue, as
  // the Japanese one does; a language without one always teaches.
  bool fixed_dialogue;
};

// Every language, the default first.
inline constexpr std::array<LanguageEntry, 2> kLanguages{{
    {Language::Japanese, "ja", 40, true},
    {Language::English, "en", 40, false},
}};

std::string_view languageName(Language language);
std::size_t lineWidth(Language language);
bool hasFixedDialogue(Language language);
std::optional<Language> languageNamed(std::string_view name);

// `text` with each "%s" (texts::kWordSlot) filled in, in order, with the
// next of `words`; a slot with no word left stays as it is.
std::string withWords(std::string_view text, std::span<const std::string_view> words);

// A text, by its place in texts::kAll; its forms come from the catalogues.
struct Text {
  std::size_t index;

  // The stored form: the Japanese in Shift_JIS or UTF-8, the English
  // (ASCII) as it is in either.
  std::string_view in(Language language, Encoding encoding) const;
  std::string_view in(Encoding encoding) const { return in(Language::Japanese, encoding); }
  std::string_view shiftJis() const { return in(Language::Japanese, Encoding::ShiftJis); }
  std::string_view utf8() const { return in(Language::Japanese, Encoding::Utf8); }
  std::string_view english() const { return in(Language::English, Encoding::Utf8); }
};

namespace texts {

// Board cells: every cell is three characters wide, numbers right-aligned.
// The board is the same in every language.
inline constexpr std::string_view kEmptyCell = "   ";
// Where the game teaches, an empty cell shows, so that a row of them still
// reads as a row.
inline constexpr std::string_view kDottedEmptyCell = "  .";
inline constexpr std::string_view kMarkerCell = "  +";
inline constexpr std::string_view kRowEnd = "\n";
// Ends the line of a question whose answer never came (the input ended).
inline constexpr std::string_view kLineEnd = "\n";

// What each text is for is said beside it in console/catalogue/ja.texts.
inline constexpr Text kWelcome{0};
inline constexpr Text kComputerPlaysFirst{1};
inline constexpr Text kComputerPlaysSecond{2};
inline constexpr Text kSeedPrompt{3};
inline constexpr Text kFirstPrompt{4};
inline constexpr Text kSecondPrompt{5};
inline constexpr Text kNoMatch{6};
inline constexpr Text kFirstOrdinalQuestion{7};
inline constexpr Text kSecondOrdinalQuestion{8};
inline constexpr Text kOrdinalOutOfRange{9};
inline constexpr Text kFirstWins{10};
inline constexpr Text kSecondWins{11};
inline constexpr Text kDifference{12};
inline constexpr Text kDifferenceOne{13};
inline constexpr Text kDraw{14};
inline constexpr Text kFirstScore{15};
inline constexpr Text kFirstScoreOne{16};
inline constexpr Text kSecondScore{17};
inline constexpr Text kSecondScoreOne{18};
inline constexpr Text kClosing{19};
inline constexpr Text kNotANumber{20};
inline constexpr Text kFirstHasNoNumberLeft{21};
inline constexpr Text kSecondHasNoNumberLeft{22};
inline constexpr Text kHint{23};
inline constexpr Text kHintExplained{24};
inline constexpr Text kHintSeparator{25};
inline constexpr Text kHintGain{26};
inline constexpr Text kHintLoss{27};
inline constexpr Text kPlace{28};
inline constexpr Text kEmptyCellMove{29};
inline constexpr Text kEmptyCellMoveAtPlace{30};
inline constexpr Text kStayMove{31};
inline constexpr Text kReviewHeading{32};
inline constexpr Text kReviewYourMove{33};
inline constexpr Text kReviewFirstMove{34};
inline constexpr Text kReviewSecondMove{35};
inline constexpr Text kReviewPlayed{36};
inline constexpr Text kReviewBest{37};
inline constexpr Text kReviewLost{38};
inline constexpr Text kReviewLostOne{39};
inline constexpr Text kReviewNoLoss{40};
inline constexpr Text kReviewMore{41};
inline constexpr Text kReviewMoreOne{42};
inline constexpr Text kHelpUsage{43};
inline constexpr Text kHelpAbout{44};
inline constexpr Text kHelpDefault{45};
inline constexpr Text kHelpComputer{46};
inline constexpr Text kHelpLevel{47};
inline constexpr Text kLevelRandom{48};
inline constexpr Text kLevelGreedy{49};
inline constexpr Text kLevelPerfect{50};
inline constexpr Text kHelpHint{51};
inline constexpr Text kHelpSolve{52};
inline constexpr Text kHelpLanguage{53};
inline constexpr Text kHelpHelp{54};
inline constexpr Text kHelpVersion{55};
inline constexpr Text kHelpRules{56};
inline constexpr Text kListSeparator{57};
inline constexpr Text kListLastSeparator{58};
inline constexpr Text kMessageUnexpectedArgument{59};
inline constexpr Text kMessageUnknownOption{60};
inline constexpr Text kMessageTakesNoValue{61};
inline constexpr Text kMessageNeedsValue{62};
inline constexpr Text kMessageInvalidValue{63};
inline constexpr Text kMessageSolvePlaysNoGame{64};
inline constexpr Text kMessageTryHelp{65};
inline constexpr Text kMessageNotASeed{66};
inline constexpr Text kMessageCannotWrite{67};
inline constexpr Text kRules{68};
inline constexpr Text kRulesAt{69};
inline constexpr Text kRulesInManual{70};
inline constexpr Text kRulesInTextFile{71};
inline constexpr Text kRulesOnPage{72};
inline constexpr Text kFirstNotInLine{73};
inline constexpr Text kSecondNotInLine{74};
inline constexpr Text kFirstNoEmptyCell{75};
inline constexpr Text kSecondNoEmptyCell{76};
inline constexpr Text kPlaceOutOfRange{77};
inline constexpr Text kFirstEmptyCellQuestion{78};
inline constexpr Text kSecondEmptyCellQuestion{79};
inline constexpr Text kFirstScoreLine{80};
inline constexpr Text kFirstScoreLineOne{81};
inline constexpr Text kSecondScoreLine{82};
inline constexpr Text kSecondScoreLineOne{83};
inline constexpr Text kFirstWinsBy{84};
inline constexpr Text kFirstWinsByOne{85};
inline constexpr Text kSecondWinsBy{86};
inline constexpr Text kSecondWinsByOne{87};
inline constexpr Text kYouWinBy{88};
inline constexpr Text kYouWinByOne{89};
inline constexpr Text kComputerWinsBy{90};
inline constexpr Text kComputerWinsByOne{91};
inline constexpr Text kItsADraw{92};
inline constexpr Text kQuitPrompt{93};
inline constexpr Text kMessageNotAnOption{94};
inline constexpr Text kMessageUnknownShortOption{95};
inline constexpr Text kReviewAfterPlayed{96};
inline constexpr Text kReviewAfterBest{97};
// The ladder of levels and --seed, together at the end.
inline constexpr Text kLevelBeginner{98};
inline constexpr Text kLevelClever{99};
inline constexpr Text kLevelExpert{100};
inline constexpr Text kHelpSeed{101};
// The review's move where the game turned.
inline constexpr Text kReviewTurnedYourMove{102};
inline constexpr Text kReviewTurnedFirstMove{103};
inline constexpr Text kReviewTurnedSecondMove{104};
inline constexpr Text kReviewWinToDraw{105};
inline constexpr Text kReviewWinToLoss{106};
inline constexpr Text kReviewDrawToLoss{107};

// Every text above, for checks that must cover them all, and for the
// catalogues, which each give every one of them.
inline constexpr const Text* kAll[] = {
    &kWelcome,
    &kComputerPlaysFirst,
    &kComputerPlaysSecond,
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
    &kDifferenceOne,
    &kDraw,
    &kFirstScore,
    &kFirstScoreOne,
    &kSecondScore,
    &kSecondScoreOne,
    &kClosing,
    &kNotANumber,
    &kFirstHasNoNumberLeft,
    &kSecondHasNoNumberLeft,
    &kHint,
    &kHintExplained,
    &kHintSeparator,
    &kHintGain,
    &kHintLoss,
    &kPlace,
    &kEmptyCellMove,
    &kEmptyCellMoveAtPlace,
    &kStayMove,
    &kReviewHeading,
    &kReviewYourMove,
    &kReviewFirstMove,
    &kReviewSecondMove,
    &kReviewPlayed,
    &kReviewBest,
    &kReviewLost,
    &kReviewLostOne,
    &kReviewNoLoss,
    &kReviewMore,
    &kReviewMoreOne,
    &kHelpUsage,
    &kHelpAbout,
    &kHelpDefault,
    &kHelpComputer,
    &kHelpLevel,
    &kLevelRandom,
    &kLevelGreedy,
    &kLevelPerfect,
    &kHelpHint,
    &kHelpSolve,
    &kHelpLanguage,
    &kHelpHelp,
    &kHelpVersion,
    &kHelpRules,
    &kListSeparator,
    &kListLastSeparator,
    &kMessageUnexpectedArgument,
    &kMessageUnknownOption,
    &kMessageTakesNoValue,
    &kMessageNeedsValue,
    &kMessageInvalidValue,
    &kMessageSolvePlaysNoGame,
    &kMessageTryHelp,
    &kMessageNotASeed,
    &kMessageCannotWrite,
    &kRules,
    &kRulesAt,
    &kRulesInManual,
    &kRulesInTextFile,
    &kRulesOnPage,
    &kFirstNotInLine,
    &kSecondNotInLine,
    &kFirstNoEmptyCell,
    &kSecondNoEmptyCell,
    &kPlaceOutOfRange,
    &kFirstEmptyCellQuestion,
    &kSecondEmptyCellQuestion,
    &kFirstScoreLine,
    &kFirstScoreLineOne,
    &kSecondScoreLine,
    &kSecondScoreLineOne,
    &kFirstWinsBy,
    &kFirstWinsByOne,
    &kSecondWinsBy,
    &kSecondWinsByOne,
    &kYouWinBy,
    &kYouWinByOne,
    &kComputerWinsBy,
    &kComputerWinsByOne,
    &kItsADraw,
    &kQuitPrompt,
    &kMessageNotAnOption,
    &kMessageUnknownShortOption,
    &kReviewAfterPlayed,
    &kReviewAfterBest,
    &kLevelBeginner,
    &kLevelClever,
    &kLevelExpert,
    &kHelpSeed,
    &kReviewTurnedYourMove,
    &kReviewTurnedFirstMove,
    &kReviewTurnedSecondMove,
    &kReviewWinToDraw,
    &kReviewWinToLoss,
    &kReviewDrawToLoss,
};

// Every entry's index is its place.
static_assert([] {
  for (std::size_t i = 0; i < std::size(kAll); ++i) {
    if (kAll[i]->index != i) return false;
  }
  return true;
}());

inline constexpr std::size_t kCount = std::size(kAll);

// Texts that only the Japanese game's fixed dialogue says (the game with
// no option, word for word as it always was): a language without a fixed
// dialogue leaves them empty, and its game always teaches.
inline constexpr const Text* kFixedDialogueOnly[] = {
    &kNoMatch,       &kOrdinalOutOfRange, &kFirstWins,      &kSecondWins,
    &kDifference,    &kDifferenceOne,     &kDraw,           &kFirstScore,
    &kFirstScoreOne, &kSecondScore,       &kSecondScoreOne, &kClosing,
};

// Where a message names an argument or a word of the input ("%s").
inline constexpr std::string_view kWordSlot = "%s";

}  // namespace texts

// Where the full rules are, for the platform the game runs on.
enum class RulesAt { ManualPage, TextFile, Page };

// The text that names that place.
const Text& rulesPlace(RulesAt at);

// Every text of one language in the form that one output shows: the stored
// Shift_JIS or UTF-8 bytes, or forms converted once, at start-up, for a
// terminal whose locale uses another character set.
class TextForms {
 public:
  // Converts a piece of text, whole, from UTF-8 into the target character
  // set, ending in its initial shift state; nothing when the piece cannot be
  // converted exactly (so that converting back gives it unchanged).
  using Converter = std::function<std::optional<std::string>(std::string_view utf8)>;

  // The stored forms.
  explicit TextForms(Encoding encoding, Language language = Language::Japanese);

  // Every text converted from its UTF-8 form. Nothing when any text does not
  // convert exactly, when ASCII (the board, the digits of the numbers) would
  // not stay as it is, or when a "%d" would not stay one slot: the caller
  // then falls back to a stored form.
  static std::optional<TextForms> convert(const Converter& converter,
                                          Language language = Language::Japanese);

  std::string_view operator[](const Text& text) const { return forms_[text.index]; }

  // The text for a count: its One form where the count is one (English
  // says "1 point", "2 points").
  std::string_view forCount(const Text& many, const Text& one, long long count) const {
    return count == 1 ? (*this)[one] : (*this)[many];
  }

  Language language() const { return language_; }

  // How many columns a piece of these texts takes on the screen: a wide
  // (East Asian) character two, any other one.
  std::size_t columns(std::string_view piece) const;

  // The length of the character that `bytes` starts with where it shows as
  // it is in these texts' character set (printable, whole, not a
  // backslash, which starts an escape); 0 where it does not. Where the
  // character set is not known (converted forms), only ASCII shows.
  std::size_t shownCharacter(std::string_view bytes) const;

 private:
  explicit TextForms(Language language) : language_(language) {}

  std::array<std::string, texts::kCount> forms_;
  Language language_;
  // Nothing for forms converted into another character set.
  std::optional<Encoding> encoding_;
};

}  // namespace pelsor
