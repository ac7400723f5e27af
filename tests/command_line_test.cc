#include "console/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "test_data.h"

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

GameSettings game(std::optional<Player> computer, Level level = Level::Perfect, bool hints = false,
                  std::optional<std::int32_t> seed = std::nullopt) {
  GameSettings settings;
  settings.computer = computer;
  settings.level = level;
  settings.hints = hints;
  settings.seed = seed;
  // Every option of a game makes it teach.
  settings.teaches = true;
  return settings;
}

// No option but one that makes the game teach (--seed=today).
GameSettings teaching() {
  GameSettings settings;
  settings.teaches = true;
  return settings;
}

CommandLine play(const GameSettings& settings, std::optional<Language> language = std::nullopt,
                 bool todays_seed = false, Mode mode = Mode::Play) {
  CommandLine command_line;
  command_line.mode = mode;
  command_line.game = settings;
  command_line.language = language;
  command_line.todays_seed = todays_seed;
  return command_line;
}

TEST(CommandLineTest, OptionsInBothForms) {
  struct Case {
    std::vector<std::string_view> arguments;
    CommandLine expected;
  };
  const Case cases[] = {
      {{}, {}},
      {{"--computer=first"}, play(game(Player::First))},
      {{"--computer", "second"}, play(game(Player::Second))},
      {{"--level=greedy", "--computer=second"}, play(game(Player::Second, Level::Greedy))},
      {{"--computer=first", "--level", "random", "--hint"},
       play(game(Player::First, Level::Random, true))},
      {{"--hint"}, play(game(std::nullopt, Level::Perfect, true))},
      // A level alone is an option of the game too: it teaches.
      {{"--level=random"}, play(game(std::nullopt, Level::Random))},
      {{"--computer=first", "--computer=second"}, play(game(Player::Second))},  // the last
      {{"--lang=en"}, play({}, Language::English)},
      {{"--lang", "ja", "--hint"},
       play(game(std::nullopt, Level::Perfect, true), Language::Japanese)},
      // The language alone keeps the Japanese game's fixed dialogue.
      {{"--lang=ja"}, play({}, Language::Japanese)},
      {{"--solve"}, play({}, {}, false, Mode::Solve)},
      {{"--version"}, play({}, {}, false, Mode::Version)},
      {{"--computer=first", "--help"}, play(game(Player::First), {}, false, Mode::Help)},
      {{"--version", "--help", "--lang=en"}, play({}, Language::English, false, Mode::Help)},
      {{"--level=clever"}, play(game(std::nullopt, Level::Clever))},
      {{"--seed=20261215"}, play(game(std::nullopt, Level::Perfect, false, 20261215))},
      {{"--seed", "-2147483648"}, play(game(std::nullopt, Level::Perfect, false, INT32_MIN))},
      {{"--seed=007", "--computer=first"}, play(game(Player::First, Level::Perfect, false, 7))},
      {{"--seed=today"}, play(teaching(), {}, true)},
      {{"--seed=5", "--seed=today"}, play(teaching(), {}, true)},  // the last
      {{"--seed=today", "--seed=5"}, play(game(std::nullopt, Level::Perfect, false, 5))},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    const std::string where = c.arguments.empty() ? "none" : std::string(c.arguments[0]);
    EXPECT_TRUE(parsed.ok()) << where << ": "
                             << errorText(parsed, TextForms(Encoding::Utf8, Language::English));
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

// The columns a line of UTF-8 takes on a terminal: the texts' Japanese is
// three bytes a character in UTF-8, two columns wide.
int columnsOf(std::string_view line) {
  int columns = 0;
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) ++columns;
    if (byte >= 0xE0) columns += 2;
  }
  return columns;
}

TEST(CommandLineTest, WrongCommandLinesSayWhatIsWrong) {
  const TextForms english(Encoding::Utf8, Language::English);
  const std::string seats = listedWithOr(option(OptionId::Computer).values, english);
  const std::string levels = listedWithOr(option(OptionId::Level).values, english);
  const std::string languages = listedWithOr(option(OptionId::Language).values, english);
  struct Case {
    std::vector<std::string_view> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"-h"}, "unknown option '-h' (options are long, as in --help)"},
      {{"-x", "--help"}, "unknown option '-x' (options are long, as in --help)"},
      {{"seed"}, "unexpected argument 'seed' (options start with --)"},
      {{"--"}, "unexpected argument '--'"},
      {{"-"}, "unexpected argument '-'"},
      {{"--computer"}, "option '--computer' needs a value: " + seats},
      {{"--level"}, "option '--level' needs a value: " + levels},
      {{"--lang"}, "option '--lang' needs a value: " + languages},
      {{"--computer=third"}, "'--computer' cannot be 'third': use " + seats},
      {{"--computer="}, "option '--computer' needs a value: " + seats},
      {{"--lang="}, "option '--lang' needs a value: " + languages},
      {{"--computer", "--hint"}, "'--computer' cannot be '--hint': use " + seats},
      {{"--level=best"}, "'--level' cannot be 'best': use " + levels},
      {{"--lang=fr"}, "'--lang' cannot be 'fr': use " + languages},
      {{"--lang=JA"}, "'--lang' cannot be 'JA': use " + languages},
      {{"--hint=yes"}, "option '--hint' takes no value"},
      {{"--solve", "--computer=first"},
       "'--solve' plays no game, so it cannot be used with '--computer'"},
      {{"--hint", "--solve"}, "'--solve' plays no game, so it cannot be used with '--hint'"},
      {{"--solve", "--level=random"},
       "'--solve' plays no game, so it cannot be used with '--level'"},
      {{"--seed"}, "option '--seed' needs a value: N or today"},
      {{"--seed=Today"}, "'--seed' cannot be 'Today': use N or today"},
      {{"--seed=2147483648"}, "'--seed' cannot be '2147483648': use N or today"},
      {{"--seed=-2147483649"}, "'--seed' cannot be '-2147483649': use N or today"},
      {{"--seed=+5"}, "'--seed' cannot be '+5': use N or today"},
      {{"--seed=-"}, "'--seed' cannot be '-': use N or today"},
      {{"--seed=0x1A"}, "'--seed' cannot be '0x1A': use N or today"},
      {{"--solve", "--seed=1"}, "'--solve' plays no game, so it cannot be used with '--seed'"},
      {{"--help", "--bogus"}, "unknown option '--bogus'"},
      {{"--\x1b[2J"}, "unknown option '--\\x1B[2J'"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    EXPECT_FALSE(parsed.ok()) << c.arguments[0];
    EXPECT_EQ(errorText(parsed, english), c.error) << c.arguments[0];
  }
  // Each message line fits a console of 80 columns, in both languages, even
  // naming the longest argument it shows.
  const TextForms japanese(Encoding::Utf8, Language::Japanese);
  const std::string longest(60, '\x7f');
  const std::string value = "--computer=" + longest;
  const std::string name = "--" + longest;
  for (const std::vector<std::string_view>& arguments : std::vector<std::vector<std::string_view>>{
           {value}, {name}, {"--solve", "--computer=first"}, {longest}, {"--lang", value}}) {
    for (const TextForms* forms : {&english, &japanese}) {
      const std::string message = usageMessage(parse(arguments), *forms);
      for (std::size_t start = 0, end; (end = message.find('\n', start)) != std::string::npos;
           start = end + 1) {
        EXPECT_LE(columnsOf(std::string_view(message).substr(start, end - start)), 80) << message;
      }
    }
  }
  EXPECT_EQ(usageMessage(parse({"--bogus"}), english),
            "pelsor: unknown option '--bogus'\nTry 'pelsor --help' for more information.\n");
  EXPECT_EQ(listedWithOr(std::vector<std::string_view>{"a", "b", "c"}, english), "a, b or c");
  EXPECT_EQ(listedWithOr(std::vector<std::string_view>{"a", "b"}, english), "a or b");
}

// The messages come from the catalogues: Japanese by default, English with
// --lang=en, wherever --lang stands and whatever else is wrong.
TEST(CommandLineTest, MessagesAreInTheLanguageAsked) {
  const TextForms japanese(Encoding::Utf8, Language::Japanese);
  const TextForms english(Encoding::Utf8, Language::English);
  struct Case {
    std::vector<std::string_view> arguments;
    Language language;
  };
  const Case cases[] = {
      {{"--bogus"}, Language::Japanese},
      {{"--bogus", "--lang=en"}, Language::English},
      {{"--lang", "en", "--level=best"}, Language::English},
      {{"--lang=en", "--lang=ja", "x"}, Language::Japanese},  // the last
      {{"--lang=fr", "x"}, Language::Japanese},
      {{"--computer", "--lang=en"}, Language::English},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messageLanguage(c.arguments), c.language) << c.arguments[0];
  }
  EXPECT_EQ(usageMessage(parse({"--computer=third"}), japanese),
            "pelsor: '--computer' に 'third' は使えません (first か second)\n"
            "詳しくは 'pelsor --help' を実行してください。\n");
  EXPECT_EQ(errorText(parse({"-h"}), japanese),
            "'-h' というオプションはありません (--help のような長い形だけです)");
  EXPECT_EQ(errorText(parse({"--computer="}), japanese),
            "'--computer' には値が必要です (first か second)");
  EXPECT_EQ(messageLine(english, texts::kMessageNotASeed, {"'x'"}),
            "pelsor: not a seed, skipped: 'x'\n");
  EXPECT_EQ(messageLine(japanese, texts::kMessageCannotWrite, {"Broken pipe"}),
            "pelsor: 標準出力に書き込めません: Broken pipe\n");
}

// Printable ASCII stands as it is; every byte outside it, and the
// backslash that starts an escape, is written \xNN: at each edge of the
// printable range.
TEST(CommandLineTest, ArgumentsShownSafely) {
  struct Case {
    std::string_view bytes;
    std::string_view shown;
  };
  const Case cases[] = {
      {"plain 1+2", "plain 1+2"},
      {"\x1f", "\\x1F"},
      {"\x20", " "},
      {"\x21", "!"},
      {"\x7e", "~"},
      {"\x7f", "\\x7F"},
      {std::string_view("\0", 1), "\\x00"},
      {"\xff", "\\xFF"},
      {"a\\b\n\x82\xa0", "a\\x5Cb\\x0A\\x82\\xA0"},
  };
  for (const Case& c : cases) EXPECT_EQ(shownSafely(c.bytes, 40), c.shown) << c.shown;
  EXPECT_EQ(shownSafely(std::string(50, 'x'), 40), std::string(40, 'x') + "...");
  // The limit counts what is shown: an escape takes four characters.
  EXPECT_EQ(shownSafely(std::string(6, '\x01'), 20), "\\x01\\x01\\x01\\x01\\x01...");
  EXPECT_EQ(shownSafely(std::string(16, 'x')), std::string(16, 'x'));
  EXPECT_EQ(shownSafely(std::string(17, 'x')), std::string(16, 'x') + "...");
  // In a message, as an argument named.
  const TextForms english(Encoding::Utf8, Language::English);
  EXPECT_EQ(errorText(parse({"--\x1f\x20\x7e\x7f"}), english), "unknown option '--\\x1F ~\\x7F'");
}

// A word as typed, in the character set the message is shown in: each
// character it shows as it is, only the bytes it cannot show escaped, and
// nothing but ASCII where the character set is not known.
TEST(CommandLineTest, WordsShownInTheMessagesCharacterSet) {
  const TextForms utf8(Encoding::Utf8, Language::Japanese);
  const TextForms shift_jis(Encoding::ShiftJis, Language::Japanese);
  struct Case {
    const TextForms* forms;
    std::string_view bytes;
    std::string_view shown;
  };
  const Case cases[] = {
      {&utf8, "\xEF\xBC\x91", "\xEF\xBC\x91"},  // full-width 1, whole
      {&utf8, "\xEF\xBC", "\\xEF\\xBC"},        // cut short
      {&utf8,
       "a\xC2\x85"
       "b",
       "a\\xC2\\x85b"},  // a C1 control
      {&utf8,
       "\xFF"
       "1",
       "\\xFF1"},                                     // no character
      {&utf8, "\x82\x50", "\\x82P"},                  // Shift_JIS, not UTF-8
      {&shift_jis, "\x82\x50", "\x82\x50"},           // full-width 1 in Shift_JIS
      {&shift_jis, "\xEF\xBC\x91", "\xEF\xBC\\x91"},  // a character, then a lead byte alone
      {nullptr, "\xEF\xBC\x91", "\\xEF\\xBC\\x91"},
  };
  for (const Case& c : cases) EXPECT_EQ(shownSafely(c.bytes, 40, c.forms), c.shown) << c.shown;
  EXPECT_EQ(errorText(parse({"\xEF\xBC\x91"}), utf8),
            "引数 '\xEF\xBC\x91' は使えません (オプションは -- で始まります)");
}

// The help, word for word and space for space, in each language:
// tests/data/help_*.txt, in UTF-8.
TEST(CommandLineTest, HelpIsPinnedInEachLanguage) {
  const TextForms japanese(Encoding::Utf8, Language::Japanese);
  const TextForms english(Encoding::Utf8, Language::English);
  EXPECT_EQ(helpText(std::span(&japanese, 1)), testing::readDataFile("help_ja.txt"));
  EXPECT_EQ(helpText(std::span(&english, 1)), testing::readDataFile("help_en.txt"));
}

// The rules are where the platform keeps them, in the help's language.
TEST(CommandLineTest, HelpPointsToTheRulesOfEachPlatform) {
  const TextForms japanese(Encoding::Utf8, Language::Japanese);
  const TextForms english(Encoding::Utf8, Language::English);
  struct Case {
    const TextForms* forms;
    RulesAt at;
    std::string_view last_line;
  };
  const Case cases[] = {
      {&english, RulesAt::ManualPage, "The rules of the game: man pelsor\n"},
      {&english, RulesAt::TextFile, "The rules of the game: pelsor.txt\n"},
      {&japanese, RulesAt::ManualPage, "ゲームのルール: man -L ja pelsor\n"},
      {&japanese, RulesAt::TextFile, "ゲームのルール: pelsor.ja.txt\n"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(helpText(std::span(c.forms, 1), c.at).ends_with(c.last_line)) << c.last_line;
  }
}

// --help speaks the locale's language where --lang does not say; a locale
// that names none leaves the game's own.
TEST(CommandLineTest, TheLanguageOfALocale) {
  struct Case {
    std::string_view locale;
    std::optional<Language> language;
  };
  const Case cases[] = {
      {"ja_JP.UTF-8", Language::Japanese},
      {"ja_JP.eucJP", Language::Japanese},
      {"ja", Language::Japanese},
      {"ja-JP", Language::Japanese},
      {"en_US.UTF-8", Language::English},
      {"en_GB", Language::English},
      {"de_DE.UTF-8", Language::English},
      {"jam_JM", Language::English},
      {"C", std::nullopt},
      {"C.UTF-8", std::nullopt},
      {"POSIX", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(languageOfLocale(c.locale), c.language) << c.locale;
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
  EXPECT_TRUE(help_both.starts_with("使い方: pelsor [オプション]...\nUsage: pelsor [OPTION]...\n"));
  EXPECT_TRUE(help_ja.starts_with("使い方: pelsor [オプション]...\n数を"));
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
      const std::string rated =
          std::string(level.name) + " (Elo " + std::to_string(level.rating) + "): ";
      EXPECT_NE(help->find(rated), std::string::npos) << rated;
    }
  }
  const std::string default_level(levelName(GameSettings{}.level));
  EXPECT_NE(help_ja.find("(既定値: " + default_level + ")"), std::string::npos);
  EXPECT_NE(help_en.find("(default: " + default_level + ")"), std::string::npos);
  EXPECT_NE(help_en.find("(default: ja)"), std::string::npos);
  EXPECT_NE(help_both.find("plays perfectly"), std::string::npos);
  for (char c : help_en) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "English help";
  EXPECT_EQ(help_ja.find("the computer"), std::string::npos);

  for (std::size_t start = 0; start < help_both.size();) {
    const std::size_t end = help_both.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(columnsOf(std::string_view(help_both).substr(start, end - start)), 80)
        << help_both.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace pelsor
