#include "console/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelsor {
namespace {

ParsedCommandLine parse(std::vector<std::string_view> arguments) {
  return parseCommandLine(arguments);
}

const Option& option(OptionId id) {
  for (const Option& option : allOptions()) {
    if (option.id == id) return option;
  }
  ADD_FAILURE() << "no such option";
  return allOptions()[0];
}

TEST(CommandLineTest, OptionsInBothForms) {
  struct Case {
    std::vector<std::string_view> arguments;
    CommandLine expected;
  };
  const Case cases[] = {
      {{}, {}},
      {{"--computer=first"}, {Mode::Play, {Player::First, Level::Perfect, false}, {}}},
      {{"--computer", "second"}, {Mode::Play, {Player::Second, Level::Perfect, false}, {}}},
      {{"--level=greedy", "--computer=second"},
       {Mode::Play, {Player::Second, Level::Greedy, false}, {}}},
      {{"--computer=first", "--level", "random", "--hint"},
       {Mode::Play, {Player::First, Level::Random, true}, {}}},
      {{"--hint"}, {Mode::Play, {std::nullopt, Level::Perfect, true}, {}}},
      {{"--computer=first", "--computer=second"},
       {Mode::Play, {Player::Second, Level::Perfect, false}, {}}},  // the last
      {{"--lang=en"}, {Mode::Play, {}, Language::English}},
      {{"--lang", "ja", "--hint"},
       {Mode::Play, {std::nullopt, Level::Perfect, true}, Language::Japanese}},
      {{"--solve"}, {Mode::Solve, {}, {}}},
      {{"--solve", "--level=random"}, {Mode::Solve, {std::nullopt, Level::Random, false}, {}}},
      {{"--version"}, {Mode::Version, {}, {}}},
      {{"--computer=first", "--help"}, {Mode::Help, {Player::First, Level::Perfect, false}, {}}},
      {{"--version", "--help", "--lang=en"}, {Mode::Help, {}, Language::English}},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    const std::string where = c.arguments.empty() ? "none" : std::string(c.arguments[0]);
    EXPECT_TRUE(parsed.ok()) << where << ": " << parsed.error;
    EXPECT_EQ(parsed.command_line, c.expected) << where;
  }
}

// Every value of every list is taken by its option: a level, a seat or a
// language added to its list is on the command line too.
TEST(CommandLineTest, EveryListedValueIsTaken) {
  for (const LevelEntry& level : kLevels) {
    const std::string argument = "--level=" + std::string(level.name);
    EXPECT_EQ(parse({argument}).command_line.game.level, level.level) << argument;
  }
  for (const SeatEntry& seat : kSeats) {
    const std::string argument = "--computer=" + std::string(seat.name);
    EXPECT_EQ(parse({argument}).command_line.game.computer, seat.player) << argument;
  }
  for (const LanguageEntry& language : kLanguages) {
    const std::string argument = "--lang=" + std::string(language.name);
    EXPECT_EQ(parse({argument}).command_line.language, language.language) << argument;
  }
  EXPECT_EQ(CommandLine{}.languageOrDefault(), Language::Japanese);
}

TEST(CommandLineTest, WrongCommandLinesSayWhatIsWrong) {
  const std::string seats = listedWithOr(option(OptionId::Computer).values);
  const std::string levels = listedWithOr(option(OptionId::Level).values);
  const std::string languages = listedWithOr(option(OptionId::Language).values);
  struct Case {
    std::vector<std::string_view> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"-h"}, "unexpected argument '-h'"},
      {{"seed"}, "unexpected argument 'seed'"},
      {{"--"}, "unexpected argument '--'"},
      {{"--computer"}, "option '--computer' needs a value: " + seats},
      {{"--level"}, "option '--level' needs a value: " + levels},
      {{"--lang"}, "option '--lang' needs a value: " + languages},
      {{"--computer=third"}, "unknown value 'third' for '--computer': " + seats},
      {{"--computer="}, "unknown value '' for '--computer': " + seats},
      {{"--computer", "--hint"}, "unknown value '--hint' for '--computer': " + seats},
      {{"--level=best"}, "unknown value 'best' for '--level': " + levels},
      {{"--lang=fr"}, "unknown value 'fr' for '--lang': " + languages},
      {{"--lang=JA"}, "unknown value 'JA' for '--lang': " + languages},
      {{"--hint=yes"}, "option '--hint' takes no value"},
      {{"--solve", "--computer=first"}, "'--solve' plays no game, so it takes no '--computer'"},
      {{"--help", "--bogus"}, "unknown option '--bogus'"},
      {{"--\x1b[2J"}, "unknown option '--\\x1B[2J'"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    EXPECT_EQ(parsed.error, c.error) << c.arguments[0];
  }
  EXPECT_EQ(usageMessage(parse({"--bogus"})),
            "pelsor: unknown option '--bogus'\nTry 'pelsor --help' for more information.\n");
  EXPECT_EQ(listedWithOr(std::vector<std::string_view>{"a", "b", "c"}), "a, b or c");
  EXPECT_EQ(listedWithOr(std::vector<std::string_view>{"a", "b"}), "a or b");
}

TEST(CommandLineTest, ArgumentsShownSafely) {
  EXPECT_EQ(shownSafely("plain 1+2"), "plain 1+2");
  EXPECT_EQ(shownSafely("a\\b\n\x82\xa0"), "a\\x5Cb\\x0A\\x82\\xA0");
  EXPECT_EQ(shownSafely(std::string(50, 'x'), 40), std::string(40, 'x') + "...");
}

// The help in one language or in both: every option with its values and
// its default, every level with what it plays like, and nothing of the
// other language; within 80 columns (a wide character takes two).
TEST(CommandLineTest, HelpListsEveryOptionInTheLanguagesAsked) {
  const TextForms japanese(Encoding::Utf8, Language::Japanese);
  const TextForms english(Encoding::Utf8, Language::English);
  const std::vector<TextForms> both{japanese, english};
  const std::string help_both = helpText(both);
  const std::string help_ja = helpText(std::span(&japanese, 1));
  const std::string help_en = helpText(std::span(&english, 1));
  EXPECT_TRUE(help_both.starts_with("使い方: pelsor [オプション]\nUsage: pelsor [OPTION]...\n"));
  EXPECT_TRUE(help_ja.starts_with("使い方: pelsor [オプション]\n数を"));
  EXPECT_TRUE(help_en.starts_with("Usage: pelsor [OPTION]...\nA number-taking game"));
  for (const std::string* help : {&help_both, &help_ja, &help_en}) {
    for (const Option& option : allOptions()) {
      std::string named(option.name);
      if (!option.values.empty()) named += "=" + std::string(option.values[0]);
      EXPECT_NE(help->find("  " + named), std::string::npos) << named;
      for (std::string_view value : option.values) {
        EXPECT_NE(help->find(value), std::string::npos) << value;
      }
    }
    for (const LevelEntry& level : kLevels) {
      EXPECT_NE(help->find(std::string(level.name) + ": "), std::string::npos) << level.name;
    }
  }
  const std::string default_level(levelName(GameSettings{}.level));
  EXPECT_NE(help_ja.find("(既定は " + default_level + ")"), std::string::npos);
  EXPECT_NE(help_en.find("(default: " + default_level + ")"), std::string::npos);
  EXPECT_NE(help_en.find("(default: ja)"), std::string::npos);
  EXPECT_NE(help_both.find("best play"), std::string::npos);
  for (char c : help_en) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "English help";
  EXPECT_EQ(help_ja.find("the computer"), std::string::npos);

  for (std::size_t start = 0; start < help_both.size();) {
    const std::size_t end = help_both.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    int columns = 0;
    for (std::size_t at = start; at < end; ++at) {
      const auto byte = static_cast<unsigned char>(help_both[at]);
      if (byte < 0x80) ++columns;
      if (byte >= 0xE0) columns += 2;  // the texts' Japanese is three bytes in UTF-8
    }
    EXPECT_LE(columns, 80) << help_both.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace pelsor
