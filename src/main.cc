// pelsor: a number-taking game for two players at one keyboard. This file
// only wires the standard streams to one ConsoleGame.

#include <memory>

#include "console/console_game.h"
#include "platform/standard_streams.h"

int main() {
  const std::unique_ptr<pelsor::StandardStreams> streams = pelsor::openStandardStreams();
  pelsor::ConsoleGame game(streams->input(), streams->output(), streams->texts(),
                           streams->cursorAtEndOfInput());
  const pelsor::RunOutcome outcome = game.run();
  if (outcome == pelsor::RunOutcome::OutputFailed) streams->reportOutputError();
  return pelsor::exitStatus(outcome);
}
