#include "console/texts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/encoding.h"
#include "console/format_pattern.h"

// MinGW has no iconv; the same bytes are checked on every other system.
#if __has_include(<iconv.h>)
#define PELSOR_HAVE_ICONV
#include "iconv_convert.h"
#endif

namespace pelsor {
namespace {

#ifdef PELSOR_HAVE_ICONV
using testing::convert;

// Skips where an emulated system has no converters (its C library's gconv
// modules are not installed for the emulator); the build for this machine
// checks the same bytes.
#define PELSOR_REQUIRE_CONVERTER(from, to)                                            \
  do {                                                                                \
    if (!testing::haveConverter(from, to)) {                                          \
      const char* const why = "this C library has no converter from " from " to " to; \
      if (kEmulated) GTEST_SKIP() << why << " (no gconv modules under the emulator)"; \
      FAIL() << why;                                                                  \
    }                                                                                 \
  } while (false)

#ifdef PELSOR_EMULATED
constexpr bool kEmulated = true;
#else
constexpr bool kEmulated = false;
#endif

TEST(TextsTest, ShiftJisBytesMatchTheReadableForm) {
  PELSOR_REQUIRE_CONVERTER("UTF-8", "CP932");
  for (const Text* text : texts::kAll) {
    const std::string_view readable = text->utf8();
    for (const char* encoding : {"SHIFT_JIS", "CP932"}) {
      EXPECT_EQ(convert(readable, "UTF-8", encoding), std::string(text->shiftJis()))
          << encoding << ": " << readable;
    }
    EXPECT_EQ(convert(text->shiftJis(), "CP932", "UTF-8"), std::string(readable));
  }
}
#endif

// The texts of the game for two, word for word as the players see them.
TEST(TextsTest, Utf8FormsReadWordForWordAsThePlayersSeeThem) {
  struct Case {
    const Text& text;
    std::string_view readable;
  };
  const Case cases[] = {
      {texts::kWelcome, "pelsorへようこそ！\n"},
      {texts::kSeedPrompt, "ゲームの開始(自然数を入力):"},
      {texts::kFirstPrompt, "\n先行(横):"},
      {texts::kSecondPrompt, "\n後攻(縦):"},
      {texts::kNoMatch, "\n取れません\n\n\n"},
      {texts::kFirstOrdinalQuestion, "左から何番目の%dを取りますか?\n"},
      {texts::kSecondOrdinalQuestion, "上から何番目の%dを取りますか?\n"},
      {texts::kOrdinalOutOfRange, "\n\n取れません\n"},
      {texts::kFirstWins, "先行の勝ち！"},
      {texts::kSecondWins, "後攻の勝ち！"},
      {texts::kDifference, "--------------------\n%d点差\n"},
      {texts::kDifferenceOne, "--------------------\n%d点差\n"},
      {texts::kDraw, "引き分け."},
      {texts::kFirstScore, "\n\n\n先行(横):%d 点\n"},
      {texts::kFirstScoreOne, "\n\n\n先行(横):%d 点\n"},
      {texts::kSecondScore, "後攻(縦):%d 点\n------------------------\n\n\n"},
      {texts::kSecondScoreOne, "後攻(縦):%d 点\n------------------------\n\n\n"},
      {texts::kClosing, "press any key"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text.utf8(), c.readable);
}

std::size_t slots(std::string_view text, std::string_view slot = "%d") {
  std::size_t count = 0;
  for (std::size_t at = text.find(slot); at != std::string_view::npos;
       at = text.find(slot, at + 2)) {
    ++count;
  }
  return count;
}

bool onlyInTheFixedDialogue(const Text& text) {
  for (const Text* fixed : texts::kFixedDialogueOnly) {
    if (fixed->index == text.index) return true;
  }
  return false;
}

// Every text is given in every language; the English carries as many
// numbers as the Japanese, and no other digits, so that the transcripts of
// a game in both languages stay parallel; and it is ASCII.
TEST(TextsTest, EveryLanguageGivesEveryTextWithTheSameNumbers) {
  for (const Text* text : texts::kAll) {
    const std::string_view japanese = text->utf8();
    const std::string_view english = text->english();
    EXPECT_FALSE(japanese.empty()) << text->index;
    // English has no fixed dialogue: its game always teaches.
    EXPECT_EQ(english.empty(), onlyInTheFixedDialogue(*text)) << text->index << ": " << japanese;
    if (english.empty()) continue;
    EXPECT_EQ(slots(english), slots(japanese)) << english;
    EXPECT_EQ(slots(english, "%s"), slots(japanese, "%s")) << english;
    std::string digits_apart_from_slots(english);
    for (std::size_t at; (at = digits_apart_from_slots.find("%d")) != std::string::npos;) {
      digits_apart_from_slots.erase(at, 2);
    }
    EXPECT_EQ(digits_apart_from_slots.find_first_of("0123456789"), std::string::npos) << english;
    for (char c : english) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << english;
    EXPECT_EQ(TextForms(Encoding::ShiftJis, Language::English)[*text], english);
    // Where a text ends a line, or starts one, it does so in both languages:
    // the prompts are answered on their own line in both.
    if (!japanese.empty() && !english.empty()) {
      EXPECT_EQ(english.ends_with('\n'), japanese.ends_with('\n')) << english;
      EXPECT_EQ(english.starts_with('\n'), japanese.starts_with('\n')) << english;
    }
  }
}

TEST(TextsTest, LanguagesByName) {
  for (const LanguageEntry& entry : kLanguages) {
    EXPECT_EQ(languageNamed(entry.name), entry.language);
    EXPECT_EQ(languageName(entry.language), entry.name);
  }
  EXPECT_EQ(kLanguages[0].language, Language::Japanese);  // the default
  EXPECT_EQ(languageNamed("english"), std::nullopt);
}

TEST(EncodingTest, PipesGetShiftJisAndTerminalsTheirLocalesCharacterSet) {
  struct Case {
    bool terminal;
    std::string_view codeset;
    OutputForm expected;
  };
  const Case cases[] = {
      {false, "UTF-8", OutputForm::ShiftJis},
      {false, "ANSI_X3.4-1968", OutputForm::ShiftJis},
      {false, "EUC-JP", OutputForm::ShiftJis},
      {true, "UTF-8", OutputForm::Utf8},
      {true, "utf8", OutputForm::Utf8},
      {true, "ANSI_X3.4-1968", OutputForm::Utf8},  // C, POSIX or a missing locale
      {true, "US-ASCII", OutputForm::Utf8},
      {true, "", OutputForm::Utf8},
      {true, "EUC-JP", OutputForm::Converted},
      {true, "GB18030", OutputForm::Converted},
      {true, "ISO-8859-1", OutputForm::Converted},  // fails, and falls back to UTF-8
      {true, "UTF-16", OutputForm::Converted},      // fails on ASCII, and falls back
      {true, "SHIFT_JIS", OutputForm::ShiftJis},
      {true, "Shift-JIS", OutputForm::ShiftJis},
      {true, "sjis", OutputForm::ShiftJis},
      {true, "CP932", OutputForm::ShiftJis},
      {true, "WINDOWS-31J", OutputForm::ShiftJis},
      {true, "windows_31j", OutputForm::ShiftJis},
      {true, "MS_Kanji", OutputForm::ShiftJis},
      {true, "ms_kanji", OutputForm::ShiftJis},
      {true, "csShiftJIS", OutputForm::ShiftJis},
      {true, "SJIS-X", OutputForm::Converted},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseOutputForm(c.terminal, c.codeset), c.expected)
        << c.codeset << (c.terminal ? " on a terminal" : " in a pipe");
  }
}

TEST(TextFormsTest, StoredFormsAreTheTableBytesUnchanged) {
  const TextForms shift_jis(Encoding::ShiftJis);
  const TextForms utf8(Encoding::Utf8);
  for (const Text* text : texts::kAll) {
    EXPECT_EQ(shift_jis[*text], text->shiftJis());
    EXPECT_EQ(utf8[*text], text->utf8());
  }
}

// A stand-in for a stateful character set such as ISO-2022-JP: ASCII stays
// as it is, and anything else is wrapped in shift sequences.
std::optional<std::string> shiftOutOfAscii(std::string_view utf8) {
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      std::string wrapped = "<";
      wrapped.append(utf8);
      wrapped += '>';
      return wrapped;
    }
  }
  return std::string(utf8);
}

// Each piece between two slots is converted on its own, so that a number
// is put in where ASCII is ASCII.
TEST(TextFormsTest, ConvertsThePiecesAroundEachSlot) {
  const std::optional<TextForms> forms = TextForms::convert(shiftOutOfAscii);
  ASSERT_TRUE(forms);
  EXPECT_EQ((*forms)[texts::kFirstOrdinalQuestion], "<左から何番目の>%d<を取りますか?\n>");
  EXPECT_EQ((*forms)[texts::kFirstScore], "<\n\n\n先行(横):>%d< 点\n>");
  EXPECT_EQ((*forms)[texts::kSecondScore], "<後攻(縦):>%d< 点\n------------------------\n\n\n>");
  EXPECT_EQ((*forms)[texts::kClosing], "press any key");
  EXPECT_EQ(formatText((*forms)[texts::kDifference], {6}), "--------------------\n6<点差\n>");
  // A message's word slot too.
  EXPECT_EQ((*forms)[texts::kMessageCannotWrite], "<標準出力に書き込めません: >%s");
}

// Where anything would not come out right, there are no converted forms, and
// the caller falls back to UTF-8.
TEST(TextFormsTest, RefusesConversionsThatLoseAnything) {
  const std::pair<const char*, TextForms::Converter> cases[] = {
      {"a text that does not convert",
       [](std::string_view utf8) -> std::optional<std::string> {
         if (utf8.find("引き分け") != std::string_view::npos) return std::nullopt;
         return std::string(utf8);
       }},
      {"ASCII that changes",
       [](std::string_view utf8) -> std::optional<std::string> {
         std::string converted(utf8);
         for (char& c : converted) c = c == '+' ? '*' : c;
         return converted;
       }},
      {"a new slot made of a converted character",
       [](std::string_view utf8) -> std::optional<std::string> {
         std::string converted(utf8);
         if (const std::size_t at = converted.find("点"); at != std::string::npos) {
           converted.replace(at, std::string_view("点").size(), "%d");
         }
         return converted;
       }},
  };
  for (const auto& [name, converter] : cases) {
    EXPECT_FALSE(TextForms::convert(converter)) << name;
  }
  EXPECT_TRUE(
      TextForms::convert([](std::string_view utf8) { return std::optional<std::string>(utf8); }));
}

}  // namespace
}  // namespace pelsor
