// pelsor: a number-taking game for two players at one keyboard, or one
// against the computer. This file only wires the command line and the
// standard streams to the mode asked for.

#include <memory>
#include <string_view>
#include <vector>

#include "console/command_line.h"
#include "console/console_game.h"
#include "console/solve_seeds.h"
#include "platform/standard_streams.h"

namespace {

// What --help shows: one language, the one asked for, else the locale's,
// else the game's own.
std::vector<pelsor::TextForms> helpLanguages(const pelsor::CommandLine& command_line,
                                             const pelsor::StandardStreams& streams) {
  const pelsor::Language language = command_line.language.value_or(
      streams.localeLanguage().value_or(command_line.languageOrDefault()));
  return {streams.messageTexts(language)};
}

struct Ran {
  int exit_status;
  bool output_failed;
};

Ran written(bool ok) { return {ok ? pelsor::kExitFinished : pelsor::kExitOutputFailed, !ok}; }

Ran run(const pelsor::CommandLine& command_line, pelsor::StandardStreams& streams) {
  switch (command_line.mode) {
    case pelsor::Mode::Help:
      return written(streams.output().write(
          pelsor::helpText(helpLanguages(command_line, streams), streams.rulesAt())));
    case pelsor::Mode::Version:
      return written(streams.output().write(pelsor::versionText()));
    case pelsor::Mode::Solve: {
      const pelsor::SolveOutcome outcome =
          pelsor::solveSeeds(streams.input(), streams.output(), streams.errors(),
                             streams.errorTexts(command_line.languageOrDefault()));
      return {pelsor::exitStatus(outcome), outcome == pelsor::SolveOutcome::OutputFailed};
    }
    case pelsor::Mode::Play:
      break;
  }
  pelsor::GameSettings settings = command_line.game;
  if (command_line.todays_seed) settings.seed = pelsor::seedOfDate(streams.todayInUtc());
  pelsor::ConsoleGame game(streams.input(), streams.output(),
                           streams.texts(command_line.languageOrDefault()),
                           streams.cursorAtEndOfInput(), settings);
  game.setComputerPause([&streams] { streams.pauseBeforeComputerAnswer(); });
  game.setEvents(streams.events());
  game.setRulesAt(streams.rulesAt());
  const pelsor::RunOutcome outcome = game.run();
  return {pelsor::exitStatus(outcome), outcome == pelsor::RunOutcome::OutputFailed};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const pelsor::ParsedCommandLine parsed = pelsor::parseCommandLine(arguments);
  const std::unique_ptr<pelsor::StandardStreams> streams = pelsor::openStandardStreams();
  if (!parsed.ok()) {
    streams->errors().write(
        pelsor::usageMessage(parsed, streams->errorTexts(pelsor::messageLanguage(arguments))));
    return pelsor::kExitUsage;
  }
  const Ran ran = run(parsed.command_line, *streams);
  // Every mode says why standard output failed.
  if (ran.output_failed) {
    streams->reportOutputError(streams->errorTexts(parsed.command_line.languageOrDefault()));
  }
  return ran.exit_status;
}
