#include "console/console_game.h"

#include <algorithm>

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

  if (settings_.computer || settings_.hints) solver_ = std::make_unique<Solver>();
  if (settings_.computer) {
    computer_seat_.emplace(ComputerPlayer(settings_.level, seed.value), *solver_);
  }
  RandomSource random(seed.value);
  GameState game(dealBoard(random));
  while (!game.isOver()) {
    if (!playTurn(game)) return stop(RunOutcome::InputEnded);
  }

  if (settings_.hints) writeReview();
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

ReadResult ConsoleGame::ask(FormatPattern& prompt, std::initializer_list<std::int64_t> numbers,
                            std::optional<std::int32_t> computer_answer) {
  for (;;) {
    writeFormatted(prompt, numbers);
    if (output_.failed()) return {ReadStatus::EndOfInput, 0};
    if (computer_answer) {
      writeFormatted(typed_answer_, {*computer_answer});
      return {ReadStatus::Number, *computer_answer};
    }
    const ReadResult answer = readNumber(input_);
    endOpenLine(answer.status, prompt.endsLine());
    if (answer.status != ReadStatus::NotANumber) return answer;
  }
}

bool ConsoleGame::playTurn(GameState& game) {
  const bool first_moves = game.mover() == Player::First;
  output_.writeWith(kMaxBoardText, [&](char* at) { return drawBoard(at, game.board()); });
  Seat& seat = seatOf(game.mover());
  const bool hinted = settings_.hints && seat.isPerson();
  Solution before;
  if (hinted) {
    before = solver_->solve(game);
    writeHint(game, before);
  }
  const ReadResult number =
      ask(first_moves ? first_prompt_ : second_prompt_, {}, seat.nameNumber(game));
  if (number.status != ReadStatus::Number) return false;

  const MatchList matches = game.findMatches(number.value);
  int taken = -1;
  if (matches.empty()) {
    write(texts::kNoMatch);
  } else if (matches.size() == 1) {
    taken = matches[0];
  } else {
    FormatPattern question(
        text(first_moves ? texts::kFirstOrdinalQuestion : texts::kSecondOrdinalQuestion));
    const ReadResult ordinal = ask(question, {number.value}, seat.pickOrdinal(matches));
    if (ordinal.status != ReadStatus::Number) return false;
    if (ordinal.value >= 1 && ordinal.value <= matches.size()) {
      taken = matches[ordinal.value - 1];
    } else {
      write(texts::kOrdinalOutOfRange);
    }
  }
  if (taken >= 0) {
    game.takeCell(taken);
    ++moves_made_;
    // What the move made sure of: the number taken, less what the other
    // player can make sure of from here.
    if (hinted)
      review(before, number.value, std::int64_t{number.value} - solver_->solve(game).margin);
  }

  if (game.endTurn()) writeResult(game.result());
  writeFormatted(scores_, {game.score(Player::First), game.score(Player::Second)});
  return true;
}

void ConsoleGame::writeHint(const GameState& game, const Solution& solution) {
  write(texts::kHint);
  FormatPattern number(" %d");
  FormatPattern ordinal(text(texts::kHintOrdinal));
  FormatPattern gain(":+%d");
  FormatPattern loss(":%d");
  for (const MoveMargin& move : solution) {
    writeFormatted(number, {move.number});
    const MatchList matches = game.findMatches(move.number);
    if (matches.size() > 1) {
      for (int position = 0; position < matches.size(); ++position) {
        if (matches[position] == move.index) writeFormatted(ordinal, {position + 1});
      }
    }
    writeFormatted(move.margin > 0 ? gain : loss, {move.margin});
  }
}

void ConsoleGame::review(const Solution& before, std::int32_t number, std::int64_t obtained) {
  const std::int64_t lost = before.margin - obtained;
  if (lost <= 0) return;
  if (static_cast<std::size_t>(loss_count_) < kMaxReviewed) {
    losses_[static_cast<std::size_t>(loss_count_)] = {moves_made_, number, before.moves[0].number,
                                                      lost};
  }
  ++loss_count_;
}

void ConsoleGame::writeReview() {
  if (loss_count_ == 0) {
    write(texts::kReviewNoLoss);
    output_.write(texts::kLineEnd);
    return;
  }
  write(texts::kReviewHeading);
  FormatPattern move(text(texts::kReviewMove));
  FormatPattern best(text(texts::kReviewBest));
  const auto shown = static_cast<std::size_t>(
      std::min<std::int64_t>(loss_count_, static_cast<std::int64_t>(kMaxReviewed)));
  for (std::size_t at = 0; at < shown; ++at) {
    const Loss& loss = losses_[at];
    writeFormatted(move, {loss.move, loss.taken});
    writeFormatted(best, {loss.best, loss.points});
  }
  if (loss_count_ > static_cast<std::int64_t>(shown)) {
    FormatPattern more(text(texts::kReviewMore));
    writeFormatted(more, {loss_count_ - static_cast<std::int64_t>(shown)});
  }
  output_.write(texts::kLineEnd);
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
