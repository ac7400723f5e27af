/*
 * Runs one console game from the welcome to the closing wait. run() gets the seed, builds the
 * solver and the computer's seat, deals, and calls playTurn() until GameState says the game is
 * over. playTurn() draws the board, gives a person's hint, and asks for a number (and, where the
 * number stands more than once, which of them) through ask(). It takes the cell, notes a lost move
 * for the review, ends the turn and writes the scores. Everything goes through the one
 * OutputBuffer, and events_ where set. review() collects losses_, moves_made_ and turning_move_
 * during play, and writeReview() shows them after the last scores.
 */
#include "console/console_game.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  // Reached only by a value outside the three named outcomes, which then reads as a failed output.
  return kExitOutputFailed;
}

RunOutcome ConsoleGame::run() {
  write(texts::kWelcome);
  if (teaches_) {
    // 0 and -1 are named as typed.
    FormatPattern rules(text(texts::kRules));
    writeFormatted(rules, {EmptyCell, MarkerCell, 1});
    const std::string_view place[] = {text(rulesPlace(rules_at_))};
    output_.write(withWords(text(texts::kRulesAt), place));
  }
  if (settings_.computer) {
    write(*settings_.computer == Player::First ? texts::kComputerPlaysFirst
                                               : texts::kComputerPlaysSecond);
  }
  FormatPattern seed_prompt(text(texts::kSeedPrompt));
  // Starts as an answered Number, so that a seed given by --seed (0 where none is given, and then
  // overwritten by ask) goes down the same path as a typed one.
  ReadResult seed{ReadStatus::Number, settings_.seed.value_or(0)};
  if (settings_.seed) {
    writeFormatted(seed_prompt, {});
    writeFormatted(typed_answer_, {seed.value});
    // A given seed is reported as answered but not typed (true), like a computer's answer.
    if (events_) events_->answered(Question::Seed, seed.value, true);
  } else {
    seed = ask(Question::Seed, seed_prompt);
  }
  // ask() loops on NotANumber, so the only other status here is EndOfInput, which comes from the
  // end of input or from a failed output.
  if (seed.status != ReadStatus::Number) return stop(RunOutcome::InputEnded);

  if (settings_.computer || settings_.hints) solver_ = std::make_unique<Solver>();
  if (settings_.computer) {
    // The computer's seat is built from the level and the seed, and it uses the one solver made
    // just above, so the solver must exist first.
    computer_seat_.emplace(ComputerPlayer(settings_.level, seed.value), *solver_);
  }
  // The same seed always gives the same deal.
  RandomSource random(seed.value);
  GameState game(dealBoard(random));
  if (events_) events_->dealt(seed.value, game.board());
  while (!game.isOver()) {
    if (!playTurn(game)) return stop(RunOutcome::InputEnded);
  }

  if (settings_.hints) writeReview(game.result());
  const Text& closing_text = teaches_ ? texts::kQuitPrompt : texts::kClosing;
  write(closing_text);
  if (events_) {
    // The flush comes before closingWait(), so the front end can see everything written so far.
    output_.flush();
    events_->closingWait();
  }
  // Any answer ends the wait, a number or not, and so does the end of input.
  const ReadStatus closing = readNumber(input_).status;
  endOpenLine(closing, text(closing_text).ends_with('\n'));
  // The closing answer is reported only where something was read, not at the end of input. It
  // carries no number, so the value is 0.
  if (events_ && closing != ReadStatus::EndOfInput) events_->answered(Question::Closing, 0, false);
  return stop(RunOutcome::Finished);
}

void ConsoleGame::endOpenLineOnTerminal(ReadStatus answer, bool question_ends_line) {
  // Asks the reader whether the end of input cut a typed answer short. That line is then ended
  // just as a question left open is.
  const bool answer_cut_short = input_.takeUnendedLine();
  const bool question_left_open = answer == ReadStatus::EndOfInput && !question_ends_line;
  if (answer_cut_short || question_left_open) output_.write(texts::kLineEnd);
}

ReadResult ConsoleGame::ask(Question question, FormatPattern& prompt,
                            std::initializer_list<std::int64_t> numbers,
                            std::optional<std::int32_t> computer_answer) {
  for (;;) {
    writeFormatted(prompt, numbers);
    // Once the output has failed, nothing more can be shown, so the question reads as ended input.
    // stop() later turns that into OutputFailed.
    if (output_.failed()) return {ReadStatus::EndOfInput, 0};
    if (computer_answer) {
      if (computer_pause_) {
        output_.flush();
        // The flush comes first, so the prompt is on screen during the pause.
        computer_pause_();
      }
      // The computer's answer is written as if typed and never reads input, so a computer seat
      // cannot run out of input.
      writeFormatted(typed_answer_, {*computer_answer});
      if (events_) events_->answered(question, *computer_answer, true);
      return {ReadStatus::Number, *computer_answer};
    }
    const ReadResult answer = readNumber(input_);
    endOpenLine(answer.status, prompt.endsLine());
    if (answer.status == ReadStatus::Number && events_) {
      events_->answered(question, answer.value, false);
    }
    // Only NotANumber asks again, and where the game teaches it says why before the prompt is
    // repeated.
    if (answer.status != ReadStatus::NotANumber) return answer;
    if (teaches_) write(texts::kNotANumber);
  }
}

bool ConsoleGame::playTurn(GameState& game) {
  const bool first_moves = game.mover() == Player::First;
  output_.writeWith(kMaxBoardText,
                    [&](char* at) { return drawBoard(at, game.board(), emptyCells()); });
  Seat& seat = seatOf(game.mover());
  // Hints are worked out only for a person's turn, so the computer's turns never call the solver
  // here.
  const bool hinted = settings_.hints && seat.isPerson();
  Solution before;
  int best_ordinal = 0;  // of the best move, where its number stands more than once
  if (events_) {
    // What is drawn is out before the front end shows the same.
    output_.flush();
    events_->turnStarted(game, seat.isPerson());
  }
  if (hinted) {
    // This is solved before the move. The review later compares the move with before.moves[0],
    // which it takes as the best move, and with before.margin.
    before = solver_->solve(game);
    best_ordinal = ordinalOf(game, before.moves[0].number, before.moves[0].index);
    writeHint(game, before);
    if (events_) events_->hinted(before);
  }
  // A value from the seat's nameNumber() is answered in place of reading input, and an empty one
  // lets the person type.
  const ReadResult number =
      ask(Question::Move, first_moves ? first_prompt_ : second_prompt_, {}, seat.nameNumber(game));
  if (number.status != ReadStatus::Number) return false;

  const MatchList matches = game.findMatches(number.value);
  int taken = -1;
  int taken_ordinal = 0;  // where the number stands more than once
  // With no match, taken stays -1 and nothing is taken. The turn still goes on to endTurn() and
  // the score lines.
  if (matches.empty()) {
    writeNoMatch(game.mover(), number.value);
    if (events_) events_->refused(Refusal::NoMatch);
  } else if (matches.size() == 1) {
    taken = matches[0];
  } else {
    if (events_) events_->askedOrdinal(number.value, matches);
    // There is no 0 on the board to count: the question names empty cells.
    const bool empty_cells = teaches_ && number.value == EmptyCell;
    const std::optional<std::int32_t> pick = seat.pickOrdinal(matches);
    ReadResult ordinal;
    if (empty_cells) {
      FormatPattern question(
          text(first_moves ? texts::kFirstEmptyCellQuestion : texts::kSecondEmptyCellQuestion));
      ordinal = ask(Question::Ordinal, question, {}, pick);
    } else {
      FormatPattern question(
          text(first_moves ? texts::kFirstOrdinalQuestion : texts::kSecondOrdinalQuestion));
      ordinal = ask(Question::Ordinal, question, {number.value}, pick);
    }
    if (ordinal.status != ReadStatus::Number) return false;
    // Ordinals count from 1. With three matches, 3 takes matches[2], while 0 or 4 is refused and
    // nothing is taken.
    if (ordinal.value >= 1 && ordinal.value <= matches.size()) {
      taken = matches[ordinal.value - 1];
      taken_ordinal = ordinal.value;
    } else {
      if (teaches_) {
        FormatPattern range(text(texts::kPlaceOutOfRange));
        writeFormatted(range, {1, static_cast<std::int64_t>(matches.size())});
      } else {
        write(texts::kOrdinalOutOfRange);
      }
      if (events_) events_->refused(Refusal::OrdinalOutOfRange);
    }
  }
  if (taken >= 0) {
    if (events_) {
      const Position marker = game.marker();
      const Position cell =
          first_moves ? Position{marker.row, taken} : Position{taken, marker.column};
      // This is reported before takeCell(), while the cell still holds its number.
      events_->took(game.mover(), cell, game.board().cell(cell.row, cell.column));
    }
    const Player mover = game.mover();
    // The lead is worked out before takeCell() changes the scores, in 64 bits so the difference of
    // two 32-bit scores cannot overflow.
    const std::int64_t lead =
        std::int64_t{game.score(mover)} - std::int64_t{game.score(opponent(mover))};
    game.takeCell(taken);
    ++moves_made_[mover == Player::First ? 0 : 1];
    if (hinted) {
      // What the move made sure of: the number taken, less what the other
      // player can make sure of from here.
      const std::int64_t obtained = std::int64_t{number.value} - solver_->solve(game).margin;
      review(mover, before, best_ordinal, number.value, taken_ordinal, obtained, lead);
    }
  }

  const bool over = game.endTurn();
  // A teaching end writes its own scores inside writeEnd(), so the plain score lines are skipped
  // there.
  if (over && teaches_) {
    writeEnd(game);
  } else {
    if (over) writeResult(game.result());
    writeScores(game);
  }
  if (events_) {
    events_->scored(game);
    if (over) events_->ended(game.result());
  }
  return true;
}

void ConsoleGame::writeNoMatch(Player mover, std::int32_t number) {
  if (!teaches_) {
    // Without teaching, every refusal of this kind gets the same message.
    write(texts::kNoMatch);
    return;
  }
  const bool first = mover == Player::First;
  // Only 0 and numbers can be missing: -1 always names the marker's cell.
  if (number == EmptyCell) {
    write(first ? texts::kFirstNoEmptyCell : texts::kSecondNoEmptyCell);
  } else {
    write(first ? texts::kFirstNotInLine : texts::kSecondNotInLine);
  }
}

void ConsoleGame::writeEnd(const GameState& game) {
  // The board as it ended, so that why it ended can be seen on it.
  output_.write(texts::kLineEnd);
  output_.writeWith(kMaxBoardText,
                    [&](char* at) { return drawBoard(at, game.board(), emptyCells()); });
  // Why: the player now to move has nothing left to take.
  write(game.mover() == Player::First ? texts::kFirstHasNoNumberLeft
                                      : texts::kSecondHasNoNumberLeft);
  writeScores(game);
  const GameResult result = game.result();
  if (result.outcome == Outcome::Draw) {
    write(texts::kItsADraw);
    return;
  }
  const Player winner = result.outcome == Outcome::FirstWins ? Player::First : Player::Second;
  // Against the computer, the result is worded for the person, as a win of "you" or of "the
  // computer".
  if (settings_.computer) {
    if (*settings_.computer == winner) {
      writeCounted(texts::kComputerWinsBy, texts::kComputerWinsByOne, result.difference);
    } else {
      writeCounted(texts::kYouWinBy, texts::kYouWinByOne, result.difference);
    }
  } else if (winner == Player::First) {
    writeCounted(texts::kFirstWinsBy, texts::kFirstWinsByOne, result.difference);
  } else {
    writeCounted(texts::kSecondWinsBy, texts::kSecondWinsByOne, result.difference);
  }
}

void ConsoleGame::writeScores(const GameState& game) {
  const std::int32_t first = game.score(Player::First);
  const std::int32_t second = game.score(Player::Second);
  // The pattern is picked by whether each score is exactly one. Scores 1 and 7 use scores_[1][0].
  writeFormatted(scores_[first == 1][second == 1], {first, second});
}

void ConsoleGame::writeCounted(const Text& many, const Text& one, std::int64_t count) {
  FormatPattern pattern(texts_.forCount(many, one, count));
  writeFormatted(pattern, {count});
}

int ConsoleGame::ordinalOf(const GameState& game, std::int32_t number, int index) {
  const MatchList matches = game.findMatches(number);
  // With fewer than two matches there is no place to name, so the result is 0.
  return matches.size() < 2 ? 0 : matches.ordinalOf(index);
}

std::string ConsoleGame::whichMove(std::int32_t number, int ordinal) const {
  if (number == EmptyCell) {
    return ordinal == 0 ? std::string(text(texts::kEmptyCellMove))
                        : formatText(text(texts::kEmptyCellMoveAtPlace), {ordinal});
  }
  // Staying on the marker's cell costs a point, filled in as 1.
  if (number == MarkerCell) return formatText(text(texts::kStayMove), {1});
  return ordinal == 0 ? std::string() : formatText(text(texts::kPlace), {ordinal});
}

void ConsoleGame::writeItems(std::span<const std::string> items) {
  // Continuation lines stand out from the line they continue.
  static constexpr std::string_view kIndent = "  ";
  const std::size_t width = lineWidth(texts_.language());
  std::size_t column = 0;
  std::size_t gap = 0;  // spaces owed before the next item, on the same line
  for (std::string_view item : items) {
    // start counts the leading spaces, or is the whole size for an all-space item.
    const std::size_t start = std::min(item.find_first_not_of(' '), item.size());
    // For an all-space item, npos + 1 wraps to 0, so core comes out empty.
    const std::size_t end = item.find_last_not_of(' ') + 1;
    const std::string_view core =
        start < end ? item.substr(start, end - start) : std::string_view();
    gap += start;
    // Only the part before a line end is measured against the width.
    const std::string_view shown = core.substr(0, core.find('\n'));
    // A line never breaks while column is still within the indent, so an item wider than a line is
    // written anyway instead of breaking over and over. For example, at column 18 with a gap of 1,
    // a 4-column item and a width of 20, 23 > 20 breaks: the gap is dropped and the item goes on
    // after a newline and the indent, at column 2.
    if (width > 0 && column > kIndent.size() && column + gap + texts_.columns(shown) > width) {
      output_.write(texts::kLineEnd);
      output_.write(kIndent);
      column = kIndent.size();
      gap = 0;
    }
    output_.write(std::string(gap, ' '));
    output_.write(core);
    const std::size_t line_end = core.rfind('\n');
    // Where the item holds a line end, the column restarts from what follows its last one.
    column = line_end == std::string_view::npos ? column + gap + texts_.columns(core)
                                                : texts_.columns(core.substr(line_end + 1));
    // Trailing spaces are owed to the next item, and are dropped if the line breaks before it.
    gap = start < end ? item.size() - end : 0;
  }
  // The last item's trailing spaces are still written, so the prompt that follows is spaced off.
  output_.write(std::string(gap, ' '));
}

void ConsoleGame::writeHint(const GameState& game, const Solution& solution) {
  // Set apart from the board above.
  output_.write(texts::kLineEnd);
  if (!hint_explained_) {
    // The explanation is shown once per game, before the first hint.
    write(texts::kHintExplained);
    hint_explained_ = true;
  }
  std::vector<std::string> items{std::string(text(texts::kHint)) + " "};
  for (const MoveMargin& move : solution) {
    // Each item ends with the separator, so that no line starts with it.
    if (items.size() > 1) items.back() += text(texts::kHintSeparator);
    std::string item = formatText("%d", {move.number});
    item += whichMove(move.number, ordinalOf(game, move.number, move.index));
    // Only a positive margin uses the gain text; 0 and negative margins use the loss text.
    item += formatText(text(move.margin > 0 ? texts::kHintGain : texts::kHintLoss), {move.margin});
    items.push_back(std::move(item));
  }
  writeItems(items);
}

void ConsoleGame::review(Player player, const Solution& before, int best_ordinal,
                         std::int32_t number, int ordinal, std::int64_t obtained,
                         std::int64_t lead) {
  // If the best margin was 4 and the move made sure of 1, lost is 3. A move as good as the best
  // returns here and is not noted.
  const std::int64_t lost = before.margin - obtained;
  if (lost <= 0) return;
  const auto sign = [](std::int64_t value) { return (value > 0) - (value < 0); };
  // The signs count the lead so far. With a lead of -2 and a best margin of 4, was is 1, a win. If
  // obtained is 1, now is -1, a loss, and the move turned the game.
  const int was = sign(lead + before.margin);
  const int now = sign(lead + obtained);
  if (now < was) {
    // Each later move that turns the game replaces the one kept before, so the last one is kept.
    turning_move_ = TurningMove{player, moves_made_[player == Player::First ? 0 : 1], was, now};
  }
  // Only the first kMaxReviewed losses are stored, while loss_count_ goes on counting all of them.
  if (loss_count_ < static_cast<std::int64_t>(kMaxReviewed)) {
    losses_[static_cast<std::size_t>(loss_count_)] = {player,
                                                      moves_made_[player == Player::First ? 0 : 1],
                                                      number,
                                                      ordinal,
                                                      before.moves[0].number,
                                                      best_ordinal,
                                                      lost};
  }
  ++loss_count_;
}

void ConsoleGame::writeReview(const GameResult& result) {
  // With no losses, a single line says so, with no heading.
  if (loss_count_ == 0) {
    write(texts::kReviewNoLoss);
    output_.write(texts::kLineEnd);
    return;
  }
  write(texts::kReviewHeading);
  const auto shown = std::min(loss_count_, static_cast<std::int64_t>(kMaxReviewed));
  for (std::int64_t at = 0; at < shown; ++at) {
    const Loss& loss = losses_[static_cast<std::size_t>(at)];
    // Against the computer only the person's moves are reviewed.
    const Text& whose = settings_.computer             ? texts::kReviewYourMove
                        : loss.player == Player::First ? texts::kReviewFirstMove
                                                       : texts::kReviewSecondMove;
    // Each item ends with its punctuation, so that no line starts with it.
    const std::string items[] = {
        formatText(text(whose), {loss.move}),
        formatText(text(texts::kReviewPlayed), {loss.taken}) +
            whichMove(loss.taken, loss.taken_ordinal) +
            std::string(text(texts::kReviewAfterPlayed)),
        formatText(text(texts::kReviewBest), {loss.best}) +
            whichMove(loss.best, loss.best_ordinal) + std::string(text(texts::kReviewAfterBest)),
        formatText(texts_.forCount(texts::kReviewLost, texts::kReviewLostOne, loss.points),
                   {loss.points}),
    };
    writeItems(items);
  }
  if (loss_count_ > shown) {
    // Losses past the stored ones are given only as a count.
    writeCounted(texts::kReviewMore, texts::kReviewMoreOne, loss_count_ - shown);
  }
  writeTurningMove(result);
  output_.write(texts::kLineEnd);
}

void ConsoleGame::writeTurningMove(const GameResult& result) {
  if (!turning_move_) return;
  const TurningMove& turn = *turning_move_;
  // The other side's mistakes afterwards may have given the result back:
  // then this move decided nothing.
  const int for_first = result.outcome == Outcome::FirstWins    ? 1
                        : result.outcome == Outcome::SecondWins ? -1
                                                                : 0;
  const int ended = turn.player == Player::First ? for_first : -for_first;
  // If the result came out better for the player than the move left it, the other side gave it
  // back, and this move is not shown.
  if (ended > turn.now) return;
  const Text& whose = settings_.computer             ? texts::kReviewTurnedYourMove
                      : turn.player == Player::First ? texts::kReviewTurnedFirstMove
                                                     : texts::kReviewTurnedSecondMove;
  // now < was always holds here, so what is left after the two win cases is a draw turned into a
  // loss.
  const Text& change = turn.was > 0 && turn.now == 0 ? texts::kReviewWinToDraw
                       : turn.was > 0                ? texts::kReviewWinToLoss
                                                     : texts::kReviewDrawToLoss;
  const std::string items[] = {formatText(text(whose), {turn.move}), std::string(text(change))};
  writeItems(items);
}

void ConsoleGame::writeResult(const GameResult& result) {
  switch (result.outcome) {
    case Outcome::FirstWins:
    case Outcome::SecondWins: {
      // This is the plain result without teaching: the winner, then the difference with its
      // one-point form.
      write(result.outcome == Outcome::FirstWins ? texts::kFirstWins : texts::kSecondWins);
      writeCounted(texts::kDifference, texts::kDifferenceOne, result.difference);
      break;
    }
    case Outcome::Draw:
      write(texts::kDraw);
      break;
  }
}

void ConsoleGame::writeFormatted(FormatPattern& pattern,
                                 std::initializer_list<std::int64_t> numbers) {
  // The pattern fills the output buffer in place, within at most pattern.maxSize() bytes.
  output_.writeWith(pattern.maxSize(), [&](char* at) { return pattern.fill(at, numbers); });
}

RunOutcome ConsoleGame::stop(RunOutcome outcome) {
  output_.flush();
  // A failed output outranks any outcome, so a game that finished but could not be written reports
  // OutputFailed.
  return output_.failed() ? RunOutcome::OutputFailed : outcome;
}

}  // namespace pelsor
