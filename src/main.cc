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

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const pelsor::ParsedCommandLine parsed = pelsor::parseCommandLine(arguments);
  const std::unique_ptr<pelsor::StandardStreams> streams = pelsor::openStandardStreams();
  if (!parsed.ok()) {
    streams->errors().write(pelsor::usageMessage(parsed));
    return pelsor::kExitUsage;
  }
  const pelsor::CommandLine& command_line = parsed.command_line;
  switch (command_line.mode) {
    case pelsor::Mode::Help:
      return streams->output().write(streams->texts()[pelsor::texts::kHelp])
                 ? pelsor::kExitFinished
                 : pelsor::kExitOutputFailed;
    case pelsor::Mode::Version:
      return streams->output().write(pelsor::versionText()) ? pelsor::kExitFinished
                                                            : pelsor::kExitOutputFailed;
    case pelsor::Mode::Solve:
      return pelsor::exitStatus(
          pelsor::solveSeeds(streams->input(), streams->output(), streams->errors()));
    case pelsor::Mode::Play:
      break;
  }
  pelsor::ConsoleGame game(streams->input(), streams->output(), streams->texts(),
                           streams->cursorAtEndOfInput(), command_line.game);
  game.setComputerPause([&streams] { streams->pauseBeforeComputerAnswer(); });
  const pelsor::RunOutcome outcome = game.run();
  if (outcome == pelsor::RunOutcome::OutputFailed) streams->reportOutputError();
  return pelsor::exitStatus(outcome);
}
