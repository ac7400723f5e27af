// The command line, parsed into a plain value: which mode the program runs
// in, and for a game, the computer's seat, its level and the hints. With no
// arguments it is the game for two people.

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console_game.h"

namespace pelsor {

// A command line that could not be parsed.
inline constexpr int kExitUsage = 2;

enum class Mode { Play, Solve, Help, Version };

struct CommandLine {
  Mode mode = Mode::Play;
  GameSettings game;

  friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

struct ParsedCommandLine {
  CommandLine command_line;
  // Empty for a command line that parsed; otherwise what is wrong, in one
  // line, with the arguments named shown safely (no control bytes).
  std::string error;

  bool ok() const { return error.empty(); }
};

// `arguments` without the program's name. Options take the long form, with
// a value after "=" or as the next argument.
ParsedCommandLine parseCommandLine(std::span<const std::string_view> arguments);

// The message for a command line that did not parse, for standard error:
// the error and a pointer to --help, each on a line.
std::string usageMessage(const ParsedCommandLine& parsed);

// "pelsor VERSION\n".
std::string versionText();

// An argument or an input token as a message shows it: printable ASCII as
// it is, every other byte as \xNN, and at most `most` bytes of it, "..."
// standing for the rest.
std::string shownSafely(std::string_view bytes, std::size_t most = 40);

}  // namespace pelsor
