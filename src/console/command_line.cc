#include "console/command_line.h"

#include <array>

#ifndef PELSOR_VERSION
#define PELSOR_VERSION "unknown"
#endif

namespace pelsor {

namespace {

struct Option {
  std::string_view name;
  bool takes_value;
};

constexpr std::array<Option, 6> kOptions{{
    {"--computer", true},
    {"--level", true},
    {"--hint", false},
    {"--solve", false},
    {"--help", false},
    {"--version", false},
}};

std::string quoted(std::string_view argument) { return "'" + shownSafely(argument) + "'"; }

std::optional<Player> seatNamed(std::string_view name) {
  if (name == "first") return Player::First;
  if (name == "second") return Player::Second;
  return std::nullopt;
}

}  // namespace

std::string shownSafely(std::string_view bytes, std::size_t most) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (std::size_t at = 0; at < bytes.size() && at < most; ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      shown += static_cast<char>(byte);
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    }
  }
  if (bytes.size() > most) shown += "...";
  return shown;
}

ParsedCommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  ParsedCommandLine parsed;
  bool help = false;
  bool version = false;
  bool solve = false;
  const auto fail = [&](std::string error) {
    parsed.error = std::move(error);
    return parsed;
  };
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string_view argument = arguments[at];
    if (!argument.starts_with("--") || argument == "--") {
      return fail("unexpected argument " + quoted(argument));
    }
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const Option* option = nullptr;
    for (const Option& known : kOptions) {
      if (known.name == name) option = &known;
    }
    if (option == nullptr) return fail("unknown option " + quoted(name));

    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) {
      if (!option->takes_value) return fail("option " + quoted(name) + " takes no value");
      value = argument.substr(equals + 1);
    } else if (option->takes_value) {
      if (at + 1 == arguments.size()) {
        return fail("option " + quoted(name) +
                    (name == "--computer" ? " needs a value: first or second"
                                          : " needs a value: random, greedy or perfect"));
      }
      value = arguments[++at];
    }

    if (name == "--computer") {
      parsed.command_line.game.computer = seatNamed(*value);
      if (!parsed.command_line.game.computer) {
        return fail("unknown value " + quoted(*value) + " for '--computer': first or second");
      }
    } else if (name == "--level") {
      const std::optional<Level> level = levelNamed(*value);
      if (!level) {
        return fail("unknown value " + quoted(*value) +
                    " for '--level': random, greedy or perfect");
      }
      parsed.command_line.game.level = *level;
    } else if (name == "--hint") {
      parsed.command_line.game.hints = true;
    } else if (name == "--solve") {
      solve = true;
    } else if (name == "--help") {
      help = true;
    } else {
      version = true;
    }
  }
  if (solve && parsed.command_line.game.computer) {
    return fail("'--solve' plays no game, so it takes no '--computer'");
  }
  parsed.command_line.mode = help      ? Mode::Help
                             : version ? Mode::Version
                             : solve   ? Mode::Solve
                                       : Mode::Play;
  return parsed;
}

std::string usageMessage(const ParsedCommandLine& parsed) {
  return "pelsor: " + parsed.error + "\nTry 'pelsor --help' for more information.\n";
}

std::string versionText() { return std::string("pelsor ") + PELSOR_VERSION + "\n"; }

}  // namespace pelsor
