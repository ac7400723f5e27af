// The command line, parsed into a plain value: which mode the program runs
// in, the language, and for a game, the computer's seat, its level and the
// hints. With no arguments it is the game for two people, in Japanese.
//
// Every option is named once, in allOptions(): the parser, the help and the
// error messages take the names and the values from there.

#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_game.h"
#include "console/texts.h"

namespace pelsor {

// A command line that could not be parsed.
inline constexpr int kExitUsage = 2;

enum class Mode { Play, Solve, Help, Version };

struct CommandLine {
  Mode mode = Mode::Play;
  GameSettings game;
  // Nothing where --lang is not given: the game is Japanese, and the help
  // shows both languages.
  std::optional<Language> language;
  // --seed=today: the game's seed is today's (seedOfDate), which only the
  // platform's clock can tell; main puts it in `game`.
  bool todays_seed = false;

  Language languageOrDefault() const { return language.value_or(kLanguages[0].language); }

  friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// What is wrong with a command line, to be said in the user's language:
// a message with "%s" slots, filled with the arguments it names (as typed;
// shown safely and quoted in the message), then, where it has one more
// slot, the values the option takes.
struct CommandLineError {
  const Text* message = nullptr;
  std::vector<std::string> words;
  std::span<const std::string_view> values;
};

struct ParsedCommandLine {
  CommandLine command_line;
  // No message for a command line that parsed.
  CommandLineError error;

  bool ok() const { return error.message == nullptr; }
};

enum class OptionId { Computer, Level, Seed, Hint, Solve, Language, Help, Version };

struct Option {
  OptionId id;
  std::string_view name;  // with its "--"
  // The values it takes, in the order the help lists them; none for an
  // option that takes no value. kAnyNumber stands for a number.
  std::span<const std::string_view> values;
  // The value taken where the option is not given, if any.
  std::string_view default_value;
  // What it is for, in the help.
  const Text* help;
};

// Among an option's values: any integer that the seed question takes.
inline constexpr std::string_view kAnyNumber = "N";

// Every option, in the order the help lists them.
std::span<const Option> allOptions();

// The seats the computer can take (--computer), by name.
struct SeatEntry {
  Player player;
  std::string_view name;
};
inline constexpr std::array<SeatEntry, 2> kSeats{{
    {Player::First, "first"},
    {Player::Second, "second"},
}};

// `arguments` without the program's name. Options take the long form, with
// a value after "=" or as the next argument.
ParsedCommandLine parseCommandLine(std::span<const std::string_view> arguments);

// The language messages are said in: the one --lang names, even where
// something else on the command line is wrong, or the default.
Language messageLanguage(std::span<const std::string_view> arguments);

// What is wrong with a command line that did not parse, in one line, with
// no "pelsor: " and no line end.
std::string errorText(const ParsedCommandLine& parsed, const TextForms& texts);

// The message for a command line that did not parse, for standard error:
// the error and a pointer to --help, each on a line.
std::string usageMessage(const ParsedCommandLine& parsed, const TextForms& texts);

// A message for standard error: "pelsor: ", the text with its "%s" slots
// filled with `words` in order, and a line end.
std::string messageLine(const TextForms& texts, const Text& message,
                        std::initializer_list<std::string_view> words);

// What --help shows, in each language of `languages` (the texts of each in
// the form the output shows), line by line: every option with its values,
// its default and what it is for, and where the rules are.
std::string helpText(std::span<const TextForms> languages, RulesAt rules_at = RulesAt::ManualPage);

// The language of a locale's name (as LC_MESSAGES or LANG give it, or a
// Windows locale name such as "ja-JP"), where it names one: any language
// the game does not speak reads English.
std::optional<Language> languageOfLocale(std::string_view locale);

// "pelsor VERSION\n".
std::string versionText();

// An argument or an input token as a message shows it: each character that
// `forms`' character set shows (printable ASCII alone without `forms`) as
// it is, every other byte as \xNN, in at most `most` bytes, "..." standing
// for the rest, so that a message keeps within 80 columns.
std::string shownSafely(std::string_view bytes, std::size_t most = 16,
                        const TextForms* forms = nullptr);

// How much of an argument a message shows.
inline constexpr std::size_t kShownWord = 16;

// "a, b or c" (in English), for the values an option takes.
std::string listedWithOr(std::span<const std::string_view> values, const TextForms& texts);

}  // namespace pelsor
