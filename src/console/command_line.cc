#include "console/command_line.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#ifndef PELSOR_VERSION
#define PELSOR_VERSION "unknown"
#endif

namespace pelsor {

namespace {

// The names of a list of entries (levels, seats, languages), in its order.
template <const auto& kEntries>
constexpr auto namesOf() {
  std::array<std::string_view, std::size(kEntries)> names{};
  for (std::size_t at = 0; at < names.size(); ++at) names[at] = kEntries[at].name;
  return names;
}

constexpr auto kSeatNames = namesOf<kSeats>();
constexpr auto kLevelNames = namesOf<kLevels>();
constexpr auto kLanguageNames = namesOf<kLanguages>();
constexpr std::string_view kToday = "today";
constexpr std::array<std::string_view, 2> kSeedValues{kAnyNumber, kToday};

// What each level plays like, in the help.
const Text& levelHelp(Level level) {
  switch (level) {
    case Level::Random:
      return texts::kLevelRandom;
    case Level::Beginner:
      return texts::kLevelBeginner;
    case Level::Greedy:
      return texts::kLevelGreedy;
    case Level::Clever:
      return texts::kLevelClever;
    case Level::Expert:
      return texts::kLevelExpert;
    case Level::Perfect:
      return texts::kLevelPerfect;
  }
  return texts::kLevelPerfect;
}

const GameSettings kDefaults;

const std::array<Option, 8> kOptions{{
    {OptionId::Computer, "--computer", kSeatNames, {}, &texts::kHelpComputer},
    {OptionId::Level, "--level", kLevelNames, levelName(kDefaults.level), &texts::kHelpLevel},
    {OptionId::Seed, "--seed", kSeedValues, {}, &texts::kHelpSeed},
    {OptionId::Hint, "--hint", {}, {}, &texts::kHelpHint},
    {OptionId::Solve, "--solve", {}, {}, &texts::kHelpSolve},
    {OptionId::Language, "--lang", kLanguageNames, kLanguageNames[0], &texts::kHelpLanguage},
    {OptionId::Help, "--help", {}, {}, &texts::kHelpHelp},
    {OptionId::Version, "--version", {}, {}, &texts::kHelpVersion},
}};

const Option& optionOf(OptionId id) {
  for (const Option& option : kOptions) {
    if (option.id == id) return option;
  }
  return kOptions[0];
}

// A seed as --seed gives it: decimal digits after an optional minus sign,
// within the 32-bit range the seed question reads (the deal takes its low
// 15 bits, like a typed seed's).
std::optional<std::int32_t> seedNamed(std::string_view value) {
  const bool negative = value.starts_with('-');
  if (negative) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  std::int64_t magnitude = 0;
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  for (const char digit : value) {
    if (digit < '0' || digit > '9') return std::nullopt;
    magnitude = magnitude * 10 + (digit - '0');
    if (magnitude > kLimit) return std::nullopt;
  }
  if (!negative && magnitude == kLimit) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// The entry of `entries` named `name`.
template <typename Entries>
auto entryNamed(const Entries& entries, std::string_view name)
    -> std::optional<typename Entries::value_type> {
  for (const auto& entry : entries) {
    if (entry.name == name) return entry;
  }
  return std::nullopt;
}

}  // namespace

std::span<const Option> allOptions() { return kOptions; }

std::string listedWithOr(std::span<const std::string_view> values, const TextForms& texts) {
  std::string listed;
  for (std::size_t at = 0; at < values.size(); ++at) {
    if (at > 0) {
      listed += texts[at + 1 == values.size() ? texts::kListLastSeparator : texts::kListSeparator];
    }
    listed += values[at];
  }
  return listed;
}

std::string shownSafely(std::string_view bytes, std::size_t most, const TextForms* forms) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    const auto byte = static_cast<unsigned char>(rest[0]);
    const bool ascii = byte >= 0x20 && byte < 0x7F && byte != '\\';
    const std::size_t character = forms ? forms->shownCharacter(rest) : ascii ? 1 : 0;
    if (shown.size() + (character > 0 ? character : 4) > most) break;
    if (character > 0) {
      shown += rest.substr(0, character);
      at += character;
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
      ++at;
    }
  }
  if (at < bytes.size()) shown += "...";
  return shown;
}

namespace {

std::string quoted(std::string_view word, const TextForms& texts) {
  return "'" + shownSafely(word, kShownWord, &texts) + "'";
}

}  // namespace

ParsedCommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  ParsedCommandLine parsed;
  CommandLine& command_line = parsed.command_line;
  bool help = false;
  bool version = false;
  bool solve = false;
  // The options that only a game takes, where given.
  const Option* game_option = nullptr;
  const auto fail = [&](const Text& message, std::vector<std::string> words,
                        std::span<const std::string_view> values = {}) {
    parsed.error = {&message, std::move(words), values};
    return parsed;
  };
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string_view argument = arguments[at];
    // "-" and "--" are plain words to a GNU program (standard input, the
    // end of the options); here they are simply not wanted.
    if (argument == "-" || argument == "--") {
      return fail(texts::kMessageUnexpectedArgument, {std::string(argument)});
    }
    if (argument.starts_with("-") && !argument.starts_with("--")) {
      return fail(texts::kMessageUnknownShortOption, {std::string(argument)});
    }
    if (!argument.starts_with("--")) {
      return fail(texts::kMessageNotAnOption, {std::string(argument)});
    }
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const Option* option = nullptr;
    for (const Option& known : kOptions) {
      if (known.name == name) option = &known;
    }
    if (option == nullptr) return fail(texts::kMessageUnknownOption, {std::string(name)});

    const bool takes_value = !option->values.empty();
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (!takes_value) return fail(texts::kMessageTakesNoValue, {std::string(name)});
      value = argument.substr(equals + 1);
      if (value.empty()) {
        return fail(texts::kMessageNeedsValue, {std::string(name)}, option->values);
      }
    } else if (takes_value) {
      if (at + 1 == arguments.size()) {
        return fail(texts::kMessageNeedsValue, {std::string(name)}, option->values);
      }
      value = arguments[++at];
    }
    const auto unknown_value = [&] {
      return fail(texts::kMessageInvalidValue, {std::string(name), std::string(value)},
                  option->values);
    };

    switch (option->id) {
      case OptionId::Computer: {
        const auto seat = entryNamed(kSeats, value);
        if (!seat) return unknown_value();
        command_line.game.computer = seat->player;
        game_option = option;
        break;
      }
      case OptionId::Level: {
        const auto level = entryNamed(kLevels, value);
        if (!level) return unknown_value();
        command_line.game.level = level->level;
        game_option = option;
        break;
      }
      case OptionId::Seed: {
        if (value == kToday) {
          command_line.todays_seed = true;
          command_line.game.seed.reset();
        } else if (const auto seed = seedNamed(value)) {
          command_line.game.seed = seed;
          command_line.todays_seed = false;
        } else {
          return unknown_value();
        }
        game_option = option;
        break;
      }
      case OptionId::Language: {
        const auto language = entryNamed(kLanguages, value);
        if (!language) return unknown_value();
        command_line.language = language->language;
        break;
      }
      case OptionId::Hint:
        command_line.game.hints = true;
        game_option = option;
        break;
      case OptionId::Solve:
        solve = true;
        break;
      case OptionId::Help:
        help = true;
        break;
      case OptionId::Version:
        version = true;
        break;
    }
  }
  if (solve && game_option != nullptr) {
    return fail(texts::kMessageSolvePlaysNoGame,
                {std::string(optionOf(OptionId::Solve).name), std::string(game_option->name)});
  }
  // Any option of a game makes it teach; so does a language without the
  // Japanese game's fixed dialogue, which the game sees for itself.
  command_line.game.teaches = game_option != nullptr;
  command_line.mode = help      ? Mode::Help
                      : version ? Mode::Version
                      : solve   ? Mode::Solve
                                : Mode::Play;
  return parsed;
}

std::optional<Language> languageOfLocale(std::string_view locale) {
  // "C", "POSIX" and no locale at all name no language.
  if (locale.empty() || locale == "C" || locale.starts_with("C.") || locale == "POSIX") {
    return std::nullopt;
  }
  for (const LanguageEntry& entry : kLanguages) {
    if (locale.starts_with(entry.name) &&
        (locale.size() == entry.name.size() ||
         std::string_view("_-.@").find(locale[entry.name.size()]) != std::string_view::npos)) {
      return entry.language;
    }
  }
  // A language the game does not speak: English is the likelier read.
  return Language::English;
}

Language messageLanguage(std::span<const std::string_view> arguments) {
  const std::string_view name = optionOf(OptionId::Language).name;
  std::optional<Language> asked;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    std::string_view value;
    if (arguments[at].starts_with(name) && arguments[at].substr(name.size()).starts_with('=')) {
      value = arguments[at].substr(name.size() + 1);
    } else if (arguments[at] == name && at + 1 < arguments.size()) {
      value = arguments[++at];
    } else {
      continue;
    }
    if (const auto language = languageNamed(value)) asked = language;
  }
  return asked.value_or(kLanguages[0].language);
}

std::string errorText(const ParsedCommandLine& parsed, const TextForms& texts) {
  if (parsed.ok()) return {};
  std::vector<std::string> quoted_words;
  for (const std::string& word : parsed.error.words) quoted_words.push_back(quoted(word, texts));
  std::vector<std::string_view> words(quoted_words.begin(), quoted_words.end());
  const std::string values = listedWithOr(parsed.error.values, texts);
  if (!parsed.error.values.empty()) words.push_back(values);
  return withWords(texts[*parsed.error.message], words);
}

std::string usageMessage(const ParsedCommandLine& parsed, const TextForms& texts) {
  return "pelsor: " + errorText(parsed, texts) + "\n" + std::string(texts[texts::kMessageTryHelp]);
}

std::string messageLine(const TextForms& texts, const Text& message,
                        std::initializer_list<std::string_view> words) {
  const std::vector<std::string_view> listed(words);
  return "pelsor: " + withWords(texts[message], listed) + "\n";
}

std::string helpText(std::span<const TextForms> languages, RulesAt rules_at) {
  // Descriptions start in this column; an option longer than the room
  // before it stands on a line of its own.
  static constexpr std::size_t kColumn = 27;
  static const std::string kIndent(kColumn, ' ');
  std::string help;
  for (const TextForms& forms : languages) help += forms[texts::kHelpUsage];
  for (const TextForms& forms : languages) help += forms[texts::kHelpAbout];
  help += '\n';
  for (const Option& option : kOptions) {
    std::string head = "  ";
    head += option.name;
    for (std::size_t at = 0; at < option.values.size(); ++at) {
      head += at == 0 ? "=" : "|";
      head += option.values[at];
    }
    if (head.size() + 2 > kColumn) {
      help += head + "\n" + kIndent;
    } else {
      help += head + std::string(kColumn - head.size(), ' ');
    }
    bool first_line = true;
    for (const TextForms& forms : languages) {
      std::string_view text = forms[*option.help];
      for (bool first_of_text = true; !text.empty(); first_of_text = false) {
        const std::size_t end = text.find('\n');
        if (!first_line) help += kIndent;
        first_line = false;
        help += text.substr(0, end);
        if (first_of_text && !option.default_value.empty()) {
          help += " (";
          help += forms[texts::kHelpDefault];
          help += " ";
          help += option.default_value;
          help += ")";
        }
        help += '\n';
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      }
    }
    if (option.id == OptionId::Level) {
      // Each level with its rating and what it plays like: the first
      // language on its line, each other on a line of its own below.
      static const std::string kTextIndent(kColumn + 4, ' ');
      for (const LevelEntry& level : kLevels) {
        help += kIndent + std::string(level.name) + " (Elo " + std::to_string(level.rating) + "):";
        for (std::size_t at = 0; at < languages.size(); ++at) {
          std::string_view text = languages[at][levelHelp(level.level)];
          if (text.ends_with('\n')) text.remove_suffix(1);
          if (at > 0)
            help += "\n" + kTextIndent;
          else
            help += " ";
          help += text;
        }
        help += '\n';
      }
    }
  }
  help += '\n';
  for (const TextForms& forms : languages) {
    const std::string_view place[] = {forms[rulesPlace(rules_at)]};
    help += withWords(forms[texts::kHelpRules], place);
  }
  return help;
}

std::string versionText() { return std::string("pelsor ") + PELSOR_VERSION + "\n"; }

}  // namespace pelsor
