// The manual pages and the READMEs against the program: they render
// cleanly, name every option, and give the game's texts and examples as the
// program writes them.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "child_process.h"
#include "console/command_line.h"
#include "console/texts.h"
#include "iconv_convert.h"
#include "program_command.h"

namespace pelsor {
namespace {

using namespace std::chrono_literals;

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

std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A text or a document as a reader takes it in: a manual page's escaped
// hyphens as hyphens and its marks against hyphenation gone, and each run of
// white space as one space, except that in Japanese, which puts no space
// between words, a run that breaks the line (with the indent that continues
// it) joins the words around it.
std::string wordsOf(std::string_view text, Language language) {
  std::string words;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, 2, "\\-") == 0) {
      words += '-';
      at += 2;
    } else if (text.compare(at, 2, "\\%") == 0) {
      at += 2;
    } else if (text[at] == ' ' || text[at] == '\n' || text[at] == '\t') {
      bool breaks_line = false;
      for (; at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\t'); ++at) {
        breaks_line = breaks_line || text[at] == '\n';
      }
      if (!words.empty() && !(breaks_line && language == Language::Japanese)) words += ' ';
    } else {
      words += text[at++];
    }
  }
  if (words.ends_with(' ')) words.pop_back();
  return words;
}

// `text` with each "%d", in order, replaced by the next of `numbers`.
std::string filled(std::string_view text, const std::vector<int>& numbers) {
  std::string result(text);
  for (const int number : numbers) {
    const std::size_t slot = result.find("%d");
    if (slot == std::string::npos) break;
    result.replace(slot, 2, std::to_string(number));
  }
  return result;
}

const std::string kEnglishPage = PELSOR_SOURCE_DIR "/pelsor.6";
const std::string kJapanesePage = PELSOR_SOURCE_DIR "/pelsor.ja.6";
const std::string kEnglishReadme = PELSOR_SOURCE_DIR "/README.md";
const std::string kJapaneseReadme = PELSOR_SOURCE_DIR "/README.ja.md";

// Each page's SCREEN TEXTS gives the texts as the game writes them: the
// English page the English beside the Japanese, the Japanese page the
// Japanese; the numbers in a text are the pages' own examples.
TEST(ManualPageTest, ScreenTextsAreTheGamesOwn) {
  struct ScreenText {
    const Text* text;
    std::vector<int> numbers;
    bool first_line_only = false;  // a question whose counting follows
  };
  const ScreenText screen_texts[] = {
      {&texts::kWelcome, {}},
      {&texts::kComputerPlaysFirst, {}},
      {&texts::kSeedPrompt, {}},
      {&texts::kFirstPrompt, {}},
      {&texts::kSecondPrompt, {}},
      {&texts::kFirstEmptyCellQuestion, {}, true},
      {&texts::kSecondEmptyCellQuestion, {}, true},
      {&texts::kNoMatch, {}},
      {&texts::kOrdinalOutOfRange, {}},
      {&texts::kFirstNotInLine, {}},
      {&texts::kFirstNoEmptyCell, {}},
      {&texts::kPlaceOutOfRange, {1, 2}},
      {&texts::kNotANumber, {}},
      {&texts::kHint, {}},
      {&texts::kPlace, {2}},
      {&texts::kEmptyCellMove, {}},
      {&texts::kStayMove, {1}},
      {&texts::kDraw, {}},
      {&texts::kSecondHasNoNumberLeft, {}},
      {&texts::kItsADraw, {}},
      {&texts::kClosing, {}},
      {&texts::kQuitPrompt, {}},
      {&texts::kReviewHeading, {}},
      {&texts::kReviewNoLoss, {}},
  };
  // Where the game that teaches says the full rules are, on each platform.
  std::vector<std::pair<std::string, std::string>> expected;  // English, Japanese
  for (const ScreenText& screen_text : screen_texts) {
    std::string english = filled(screen_text.text->english(), screen_text.numbers);
    std::string japanese = filled(screen_text.text->utf8(), screen_text.numbers);
    if (screen_text.first_line_only) {
      english = english.substr(0, english.find('\n'));
      japanese = japanese.substr(0, japanese.find('\n'));
    }
    expected.emplace_back(english, japanese);
  }
  for (const RulesAt at : {RulesAt::ManualPage, RulesAt::TextFile, RulesAt::Page}) {
    const std::string_view english[] = {rulesPlace(at).english()};
    const std::string_view japanese[] = {rulesPlace(at).utf8()};
    expected.emplace_back(withWords(texts::kRulesAt.english(), english),
                          withWords(texts::kRulesAt.utf8(), japanese));
  }
  const std::string english_page = fileText(kEnglishPage);
  const std::string japanese_page = fileText(kJapanesePage);
  for (const auto& [english_text, japanese_text] : expected) {
    const std::string english = wordsOf(english_text, Language::English);
    EXPECT_NE(wordsOf(english_page, Language::English).find(english), std::string::npos) << english;
    const std::string japanese = wordsOf(japanese_text, Language::Japanese);
    if (japanese.empty()) continue;
    EXPECT_NE(wordsOf(english_page, Language::Japanese).find(japanese), std::string::npos)
        << japanese;
    EXPECT_NE(wordsOf(japanese_page, Language::Japanese).find(japanese), std::string::npos)
        << japanese;
  }
}

// What the READMEs and the manual pages show of a game, of --solve and of
// the help is what the program writes for the same command and input.
TEST(ManualPageTest, ExamplesAreTheProgramsOwn) {
  struct Example {
    std::vector<std::string> arguments;
    std::string_view input;
    Language language;
    std::string_view shown;  // as a reader takes it in (wordsOf)
    std::vector<std::string> documents;
  };
  const std::string_view hinted_game = "2\n4\n2\n9\n1\n6\n8\n0\n1\n4\n2\n7\nx\n";
  const Example examples[] = {
      {{"--lang=en", "--hint"},
       "1\n",
       Language::English,
       "Hint: 6 gives +5, 2 gives -1, 1 gives -5, -1 (stay, lose 1 point) gives -6",
       {kEnglishReadme, kEnglishPage}},
      {{"--hint"},
       "1\n",
       Language::Japanese,
       "ヒント: 6:+5、2:-1、1:-5、-1(動かずに1点減らす):-6",
       {kEnglishReadme, kJapaneseReadme, kJapanesePage}},
      {{"--lang=en", "--computer=second", "--hint"},
       hinted_game,
       Language::English,
       "Moves that lost points: Your move 4: played 8; best was -1 (stay, lose 1 point); 1 "
       "point lost.",
       {kEnglishReadme, kEnglishPage}},
      {{"--computer=second", "--hint"},
       hinted_game,
       Language::Japanese,
       "あなたの4手目は8。最善は-1(動かずに1点減らす)で、1点の損です。",
       {kJapaneseReadme, kJapanesePage, kEnglishPage}},
      // The end of the fixed dialogue: the result before the final scores.
      {{},
       "1\n1\n4\n10\n4\n3\n1\n1\nx\n",
       Language::Japanese,
       "先行の勝ち！--------------------6点差先行(横):15 点後攻(縦):9 "
       "点------------------------press any key",
       {kJapaneseReadme}},
      {{"--lang=en", "--solve"},
       "2.5\n",
       Language::English,
       "pelsor: not a seed, skipped: '2.5'",
       {kEnglishPage}},
      {{"--solve"},
       "2.5\n",
       Language::Japanese,
       "pelsor: 種ではないので読み飛ばしました: '2.5'",
       {kJapanesePage}},
      // A word shown as typed, in the locale's character set (UTF-8 in C).
      {{"--solve"},
       "１\n",
       Language::Japanese,
       "pelsor: 種ではないので読み飛ばしました: '１'",
       {kJapanesePage, kJapaneseReadme}},
  };
  const bool can_convert = testing::haveConverter("CP932", "UTF-8");
  for (const Example& example : examples) {
    // Japanese on a pipe is Shift_JIS; messages in the C locale are UTF-8.
    if (example.language == Language::Japanese && !can_convert) continue;
    testing::Command command = {"/usr/bin/env", "LC_ALL=C"};
    const testing::Command program = testing::programCommand();
    command.insert(command.end(), program.begin(), program.end());
    command.insert(command.end(), example.arguments.begin(), example.arguments.end());
    const testing::ChildResult result = testing::runProgram(command, example.input, 60s);
    ASSERT_FALSE(result.timed_out) << example.shown;
    const std::optional<std::string> out = example.language == Language::Japanese
                                               ? testing::convert(result.out, "CP932", "UTF-8")
                                               : std::optional<std::string>(result.out);
    ASSERT_TRUE(out.has_value()) << example.shown;
    EXPECT_NE(wordsOf(*out + result.err, example.language).find(example.shown), std::string::npos)
        << example.shown << "\n"
        << *out << result.err;
    for (const std::string& document : example.documents) {
      EXPECT_NE(wordsOf(fileText(document), example.language).find(example.shown),
                std::string::npos)
          << document << ": " << example.shown;
    }
  }
  if (!can_convert) GTEST_SKIP() << "no Shift_JIS converter: the Japanese examples were not run";
}

// The pages' headers name the version that --version shows.
TEST(ManualPageTest, HeadersNameTheProgramsVersion) {
  for (const std::string& page : {kEnglishPage, kJapanesePage}) {
    EXPECT_NE(wordsOf(fileText(page), Language::English).find("\"pelsor " PELSOR_VERSION "\""),
              std::string::npos)
        << page;
  }
  EXPECT_EQ(versionText(), "pelsor " PELSOR_VERSION "\n");
}

}  // namespace
}  // namespace pelsor
