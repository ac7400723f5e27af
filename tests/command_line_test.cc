#include "console/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelsor {
namespace {

ParsedCommandLine parse(std::vector<std::string_view> arguments) {
  return parseCommandLine(arguments);
}

TEST(CommandLineTest, OptionsInBothForms) {
  struct Case {
    std::vector<std::string_view> arguments;
    CommandLine expected;
  };
  const Case cases[] = {
      {{}, {}},
      {{"--computer=first"}, {Mode::Play, {Player::First, Level::Perfect, false}}},
      {{"--computer", "second"}, {Mode::Play, {Player::Second, Level::Perfect, false}}},
      {{"--level=greedy", "--computer=second"}, {Mode::Play, {Player::Second, Level::Greedy}}},
      {{"--computer=first", "--level", "random", "--hint"},
       {Mode::Play, {Player::First, Level::Random, true}}},
      {{"--hint"}, {Mode::Play, {std::nullopt, Level::Perfect, true}}},
      {{"--computer=first", "--computer=second"}, {Mode::Play, {Player::Second}}},  // the last
      {{"--solve"}, {Mode::Solve, {}}},
      {{"--solve", "--level=random"}, {Mode::Solve, {std::nullopt, Level::Random}}},
      {{"--version"}, {Mode::Version, {}}},
      {{"--computer=first", "--help"}, {Mode::Help, {Player::First}}},
      {{"--version", "--help"}, {Mode::Help, {}}},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    const std::string where = c.arguments.empty() ? "none" : std::string(c.arguments[0]);
    EXPECT_TRUE(parsed.ok()) << where << ": " << parsed.error;
    EXPECT_EQ(parsed.command_line, c.expected) << where;
  }
}

TEST(CommandLineTest, WrongCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"-h"}, "unexpected argument '-h'"},
      {{"seed"}, "unexpected argument 'seed'"},
      {{"--"}, "unexpected argument '--'"},
      {{"--computer"}, "option '--computer' needs a value: first or second"},
      {{"--level"}, "option '--level' needs a value: random, greedy or perfect"},
      {{"--computer=third"}, "unknown value 'third' for '--computer': first or second"},
      {{"--computer="}, "unknown value '' for '--computer': first or second"},
      {{"--computer", "--hint"}, "unknown value '--hint' for '--computer': first or second"},
      {{"--level=best"}, "unknown value 'best' for '--level': random, greedy or perfect"},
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
}

TEST(CommandLineTest, ArgumentsShownSafely) {
  EXPECT_EQ(shownSafely("plain 1+2"), "plain 1+2");
  EXPECT_EQ(shownSafely("a\\b\n\x82\xa0"), "a\\x5Cb\\x0A\\x82\\xA0");
  EXPECT_EQ(shownSafely(std::string(50, 'x'), 40), std::string(40, 'x') + "...");
}

}  // namespace
}  // namespace pelsor
