#include "console/console_game.h"

#include "console/board_display.h"
#include "console/number_reader.h"
#include "model/board.h"
#include "model/random_source.h"

namespace pelsor {

int exitStatus(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Finished:
      return kExitFinished;
    case RunOutcome::InputEnded:
      return kExitInputEnded;
    case RunOutcome::OutputFailed:
      return kExitOutputFailed;
  }
  return kExitOutputFailed;
}

RunOutcome ConsoleGame::run() {
  write(texts::kWelcome);
  FormatPattern seed_prompt(text(texts::kSeedPrompt));
  const ReadResult seed = ask(seed_prompt);
  if (seed.status != ReadStatus::Number) return stop(RunOutcome::InputEnded);

  RandomSource random(seed.value);
  GameState game(dealBoard(random));
  while (!game.isOver()) {
    if (!playTurn(game)) return stop(RunOutcome::InputEnded);
  }

  write(texts::kClosing);
  // Any answer ends the wait, a number or not, and so does the end of input.
  endOpenLine(readNumber(input_).status, text(texts::kClosing).ends_with('\n'));
  return stop(RunOutcome::Finished);
}

void ConsoleGame::endOpenLineOnTerminal(ReadStatus answer, bool question_ends_line) {
  const bool answer_cut_short = input_.takeUnendedLine();
  const bool question_left_open = answer == ReadStatus::EndOfInput && !question_ends_line;
  if (answer_cut_short || question_left_open) output_.write(texts::kLineEnd);
}

ReadResult ConsoleGame::ask(FormatPattern& prompt, std::initializer_list<std::int64_t> numbers) {
  for (;;) {
    writeFormatted(prompt, numbers);
    if (output_.failed()) return {ReadStatus::EndOfInput, 0};
    const ReadResult answer = readNumber(input_);
    endOpenLine(answer.status, prompt.endsLine());
    if (answer.status != ReadStatus::NotANumber) return answer;
  }
}

bool ConsoleGame::playTurn(GameState& game) {
  const bool first_moves = game.mover() == Player::First;
  output_.writeWith(kMaxBoardText, [&](char* at) { return drawBoard(at, game.board()); });
  const ReadResult number = ask(first_moves ? first_prompt_ : second_prompt_);
  if (number.status != ReadStatus::Number) return false;

  const MatchList matches = game.findMatches(number.value);
  if (matches.empty()) {
    write(texts::kNoMatch);
  } else if (matches.size() == 1) {
    game.takeCell(matches[0]);
  } else {
    FormatPattern question(
        text(first_moves ? texts::kFirstOrdinalQuestion : texts::kSecondOrdinalQuestion));
    const ReadResult ordinal = ask(question, {number.value});
    if (ordinal.status != ReadStatus::Number) return false;
    if (ordinal.value >= 1 && ordinal.value <= matches.size()) {
      game.takeCell(matches[ordinal.value - 1]);
    } else {
      write(texts::kOrdinalOutOfRange);
    }
  }

  if (game.endTurn()) writeResult(game.result());
  writeFormatted(scores_, {game.score(Player::First), game.score(Player::Second)});
  return true;
}

void ConsoleGame::writeResult(const GameResult& result) {
  switch (result.outcome) {
    case Outcome::FirstWins:
    case Outcome::SecondWins: {
      write(result.outcome == Outcome::FirstWins ? texts::kFirstWins : texts::kSecondWins);
      FormatPattern difference(text(texts::kDifference));
      writeFormatted(difference, {result.difference});
      break;
    }
    case Outcome::Draw:
      write(texts::kDraw);
      break;
  }
}

void ConsoleGame::writeFormatted(FormatPattern& pattern,
                                 std::initializer_list<std::int64_t> numbers) {
  output_.writeWith(pattern.maxSize(), [&](char* at) { return pattern.fill(at, numbers); });
}

RunOutcome ConsoleGame::stop(RunOutcome outcome) {
  output_.flush();
  return output_.failed() ? RunOutcome::OutputFailed : outcome;
}

}  // namespace pelsor
