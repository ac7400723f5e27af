#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "child_process.h"
#include "console/command_line.h"
#include "console/texts.h"

namespace pelsor {
namespace {

// The manual pages render cleanly, through groff and through man: groff's
// warnings (-ww) would show a broken request or an unreadable character,
// and man's a line that cannot be broken or filled (Japanese has no spaces
// to break at).
TEST(ManualPageTest, RendersWithoutWarnings) {
  struct Renderer {
    const char* tool;
    const char* command;
  };
  const Renderer renderers[] = {
      {"groff", "LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww "},
      {"man", "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "},
  };
  for (const Renderer& renderer : renderers) {
    PELSOR_REQUIRE_COMMAND(renderer.tool);
    for (const char* page : {PELSOR_SOURCE_DIR "/pelsor.6", PELSOR_SOURCE_DIR "/pelsor.ja.6"}) {
      const testing::ShellResult shown =
          testing::runShell(std::string(renderer.command) + page + " 2>&1 >/dev/null");
      EXPECT_EQ(shown.status, 0) << renderer.tool << " " << page;
      EXPECT_EQ(shown.out, "") << renderer.tool << " " << page;
    }
  }
}

// Japanese puts no space after its punctuation: a source line that ends at
// 。 or 、 and a next one that starts with a Latin letter or a digit would
// leave one. A product name is never hyphenated.
TEST(ManualPageTest, JapaneseHasNoSpaceAfterPunctuation) {
  PELSOR_REQUIRE_COMMAND("groff");
  const testing::ShellResult shown = testing::runShell(
      "LC_ALL=C.UTF-8 groff -k -man -Tutf8 -P-cbou " PELSOR_SOURCE_DIR "/pelsor.ja.6");
  ASSERT_EQ(shown.status, 0);
  for (const char* spaced : {"\xe3\x80\x82 ", "\xe3\x80\x81 "}) {  // "。 ", "、 "
    const std::size_t at = shown.out.find(spaced);
    EXPECT_EQ(at, std::string::npos) << shown.out.substr(at == std::string::npos ? 0 : at, 60);
  }
  EXPECT_NE(shown.out.find("WINDOWS-31J"), std::string::npos);
}

// Both pages name every option the program takes, with every value.
TEST(ManualPageTest, BothPagesNameEveryOptionAndValue) {
  PELSOR_REQUIRE_COMMAND("groff");
  for (const char* page : {PELSOR_SOURCE_DIR "/pelsor.6", PELSOR_SOURCE_DIR "/pelsor.ja.6"}) {
    const testing::ShellResult shown =
        testing::runShell(std::string("LC_ALL=C.UTF-8 groff -k -man -Tutf8 -P-cbou ") + page);
    ASSERT_EQ(shown.status, 0) << page;
    for (const Option& option : allOptions()) {
      EXPECT_NE(shown.out.find(std::string(option.name)), std::string::npos)
          << page << ": " << option.name;
      for (std::string_view value : option.values) {
        EXPECT_NE(shown.out.find(std::string(option.name) + "="), std::string::npos) << page;
        EXPECT_NE(shown.out.find(std::string(value)), std::string::npos)
            << page << ": " << option.name << " " << value;
      }
    }
  }
}

// A page's source with its escaped hyphens as hyphens and every run of
// white space as one space, as a reader sees its words.
std::string wordsOf(const char* page) {
  std::ifstream file(page, std::ios::binary);
  const std::string source{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::string words;
  for (std::size_t at = 0; at < source.size(); ++at) {
    if (source.compare(at, 2, "\\-") == 0) {
      words += '-';
      ++at;
    } else if (source[at] == ' ' || source[at] == '\n' || source[at] == '\t') {
      if (!words.empty() && words.back() != ' ') words += ' ';
    } else {
      words += source[at];
    }
  }
  return words;
}

std::string wordsOf(std::string_view text) {
  std::string words;
  for (char c : text) {
    if (c == ' ' || c == '\n') {
      if (!words.empty() && words.back() != ' ') words += ' ';
    } else {
      words += c;
    }
  }
  while (words.ends_with(' ')) words.pop_back();
  return words;
}

// Each page's SCREEN TEXTS gives the texts as the game writes them: the
// English page the English beside the Japanese, the Japanese page the
// Japanese texts the project added.
TEST(ManualPageTest, ScreenTextsAreTheGamesOwn) {
  const std::string english_page = wordsOf(PELSOR_SOURCE_DIR "/pelsor.6");
  const std::string japanese_page = wordsOf(PELSOR_SOURCE_DIR "/pelsor.ja.6");
  for (const Text* text :
       {&texts::kWelcome, &texts::kComputerPlaysFirst, &texts::kSeedPrompt, &texts::kFirstPrompt,
        &texts::kSecondPrompt, &texts::kNoMatch, &texts::kOrdinalOutOfRange, &texts::kDraw,
        &texts::kClosing, &texts::kNotANumber, &texts::kHint, &texts::kReviewHeading,
        &texts::kReviewNoLoss}) {
    std::string english = wordsOf(text->english());
    // The welcome's first line; the rules after it are summed up.
    english = english.substr(0, english.find('!') + 1);
    EXPECT_NE(english_page.find(english), std::string::npos) << english;
    // Japanese breaks its lines between words with no space.
    std::string unbroken(text->utf8());
    std::erase(unbroken, '\n');
    const std::string japanese = wordsOf(unbroken);
    if (japanese.empty()) continue;
    EXPECT_NE(english_page.find(japanese), std::string::npos) << japanese;
    EXPECT_NE(japanese_page.find(japanese), std::string::npos) << japanese;
  }
}

// The pages' headers name the version that --version shows.
TEST(ManualPageTest, HeadersNameTheProgramsVersion) {
  for (const char* page : {PELSOR_SOURCE_DIR "/pelsor.6", PELSOR_SOURCE_DIR "/pelsor.ja.6"}) {
    EXPECT_NE(wordsOf(page).find("\"pelsor " PELSOR_VERSION "\""), std::string::npos) << page;
  }
  EXPECT_EQ(versionText(), "pelsor " PELSOR_VERSION "\n");
}

}  // namespace
}  // namespace pelsor
