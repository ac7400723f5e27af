// The driver of one game at the console: the welcome and the seed, the deal,
// the turns until the game is over, the result and the closing wait. The
// rules are the GameState's; this only asks, reports and shows.

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "console/board_display.h"
#include "console/byte_stream.h"
#include "console/format_pattern.h"
#include "console/game_events.h"
#include "console/number_reader.h"
#include "console/seat.h"
#include "console/texts.h"
#include "model/computer_player.h"
#include "model/game_state.h"
#include "model/solver.h"

namespace pelsor {

enum class RunOutcome {
  Finished,      // the game reached its closing wait
  InputEnded,    // the input ended before the game was over
  OutputFailed,  // the output could not be written
};

inline constexpr int kExitFinished = 0;
inline constexpr int kExitInputEnded = 1;
inline constexpr int kExitOutputFailed = 2;

int exitStatus(RunOutcome outcome);

// Where the cursor stands when the input ends. On a POSIX terminal the
// end-of-input key (Ctrl-D) moves nothing: the cursor stays after the
// question, or after what was typed before the key, and the game ends that
// line, so that neither its own next text nor the shell's prompt goes on
// there. A pipe or a file shows no cursor, and on a Windows console the key
// (Ctrl-Z) is followed by Enter, which has ended the line already.
enum class CursorAtEndOfInput { OnNewLine, AfterQuestion };

// Who plays, and what the game shows beside the play. The defaults are the
// game for two people.
struct GameSettings {
  std::optional<Player> computer;  // the computer's seat, if it plays
  Level level = Level::Perfect;    // the computer's
  // Before each move of a person, every number the mover may take with the
  // margin it leads to under best play; after the final scores, the
  // person's moves that gave up points.
  bool hints = false;
  // The game teaches: the rules at the start, a reason for every refusal,
  // the final board and why the game ended, the result said to the person
  // who plays. Without it (the Japanese game with no option) the dialogue
  // stays the fixed one it always was; a language with no fixed dialogue
  // always teaches.
  bool teaches = false;
  // The answer to the seed question, given before the game (--seed): it is
  // shown after the question as if typed, and nobody is asked.
  std::optional<std::int32_t> seed;

  friend bool operator==(const GameSettings&, const GameSettings&) = default;
};

class ConsoleGame {
 public:
  // Reads answers from `input` and writes `texts` to `output`. Both streams
  // must outlive the game.
  ConsoleGame(ByteSource& input, ByteSink& output, TextForms texts,
              CursorAtEndOfInput cursor_at_end_of_input = CursorAtEndOfInput::OnNewLine,
              GameSettings settings = {})
      : texts_(std::move(texts)),
        cursor_at_end_of_input_(cursor_at_end_of_input),
        settings_(settings),
        teaches_(settings.teaches || !hasFixedDialogue(texts_.language())),
        first_prompt_(text(texts::kFirstPrompt)),
        second_prompt_(text(texts::kSecondPrompt)),
        scores_{{{FormatPattern(scoresText(false, false)), FormatPattern(scoresText(false, true))},
                 {FormatPattern(scoresText(true, false)), FormatPattern(scoresText(true, true))}}},
        typed_answer_("%d\n"),
        output_(output),
        input_(input, &output_) {}

  ConsoleGame(const ConsoleGame&) = delete;
  ConsoleGame& operator=(const ConsoleGame&) = delete;

  // Called before each answer of the computer is shown, once everything
  // before it is out: a page pauses there, so that a person can follow the
  // computer's moves. None by default: the computer answers at once.
  void setComputerPause(std::function<void()> pause) { computer_pause_ = std::move(pause); }

  // Tells `events` what happens, as it happens; none by default. `events`
  // must outlive the game.
  void setEvents(GameEvents* events) { events_ = events; }

  // Where the rules the game teaches point to; a manual page by default.
  void setRulesAt(RulesAt rules_at) { rules_at_ = rules_at; }

  // Plays the one game. Everything written has been handed to the output
  // when it returns. An answer that is not a number asks the same question
  // again; the end of input stops the game at once.
  RunOutcome run();

 private:
  // Writes the prompt and reads the answer, writing the prompt again after
  // each answer that is not a number: a Number, or EndOfInput at the end of
  // input or once the output has failed. (A result rather than an optional:
  // GCC builds an optional in memory and reads it back at a stall, which
  // costs a tenth of a turn.)
  // Where the computer answers (`computer_answer`), writes the prompt and
  // then the answer as if typed, with its line end.
  ReadResult ask(Question question, FormatPattern& prompt,
                 std::initializer_list<std::int64_t> numbers = {},
                 std::optional<std::int32_t> computer_answer = std::nullopt);
  // One turn, from showing the board to the score lines. False when the game
  // must stop for want of input or output.
  bool playTurn(GameState& game);
  Seat& seatOf(Player player) {
    return computer_seat_ && settings_.computer == player ? static_cast<Seat&>(*computer_seat_)
                                                          : person_seat_;
  }
  // The hint line, on the line after the board; the prompt's own line end
  // ends it.
  void writeHint(const GameState& game, const Solution& solution);
  // Notes a person's move that gave up points against best play: before
  // `player`'s move, `before` was the solution (its best move at
  // `best_ordinal`); the move named `number` (at `ordinal` among its
  // matches) and made sure of `obtained`. An ordinal is 0 where the number
  // stood once.
  // `lead` is the player's score less the other's before the move.
  void review(Player player, const Solution& before, int best_ordinal, std::int32_t number,
              int ordinal, std::int64_t obtained, std::int64_t lead);
  // A number's place among the cells of the mover's line that hold it,
  // from 1; 0 where it stands there once.
  static int ordinalOf(const GameState& game, std::int32_t number, int index);
  // What follows a number named as a move, in a hint or the review, to say
  // which move it is: its place where it stands more than once, and for 0
  // and -1 what they do (move to an empty cell, stay and lose a point).
  std::string whichMove(std::int32_t number, int ordinal) const;
  // A line the game puts together (a hint, a review line), from its items.
  // Where an item would pass the language's line width, the line breaks
  // before it and goes on indented: a line breaks between items, never
  // inside one, so each item ends with its own punctuation (a comma, 、)
  // and no line starts with one.
  // An item's spaces at either end are the gap between it and its
  // neighbours, dropped where the line breaks; the rest must fit a line.
  void writeItems(std::span<const std::string> items);
  void writeReview(const GameResult& result);
  // The review's last line, where a move turned the game and the result
  // bears it out.
  void writeTurningMove(const GameResult& result);
  void writeResult(const GameResult& result);
  // Where the game teaches, the end: the final board, why the game ended,
  // the scores, then the result.
  void writeEnd(const GameState& game);
  // Where the game teaches, a refusal says why: `number` named no cell of
  // the mover's line.
  void writeNoMatch(Player mover, std::int32_t number);
  void writeScores(const GameState& game);
  std::string scoresText(bool first_is_one, bool second_is_one) const {
    if (teaches_) {
      return std::string(text(first_is_one ? texts::kFirstScoreLineOne : texts::kFirstScoreLine)) +
             std::string(
                 text(second_is_one ? texts::kSecondScoreLineOne : texts::kSecondScoreLine));
    }
    return std::string(text(first_is_one ? texts::kFirstScoreOne : texts::kFirstScore)) +
           std::string(text(second_is_one ? texts::kSecondScoreOne : texts::kSecondScore));
  }
  EmptyCells emptyCells() const { return teaches_ ? EmptyCells::Dotted : EmptyCells::Blank; }
  // A text with one number that counts something: its One form for one.
  void writeCounted(const Text& many, const Text& one, std::int64_t count);
  void write(const Text& text) { output_.write(texts_[text]); }
  void writeFormatted(FormatPattern& pattern, std::initializer_list<std::int64_t> numbers);
  std::string_view text(const Text& text) const { return texts_[text]; }
  // After an answer to a question (`question_ends_line` where its text ends
  // with a line end), ends the line that the cursor was left on, where it
  // stays where the input ended: the line of an answer that the end of input
  // cut short, and at the end of input the question's own line.
  void endOpenLine(ReadStatus answer, bool question_ends_line) {
    if (cursor_at_end_of_input_ == CursorAtEndOfInput::AfterQuestion) {
      endOpenLineOnTerminal(answer, question_ends_line);
    }
  }
  void endOpenLineOnTerminal(ReadStatus answer, bool question_ends_line);
  RunOutcome stop(RunOutcome outcome);

  // A person's move that gave up points.
  struct Loss {
    Player player = Player::First;
    std::int64_t move = 0;  // the player's own moves, counted from 1
    std::int32_t taken = 0;
    int taken_ordinal = 0;
    std::int32_t best = 0;
    int best_ordinal = 0;
    std::int64_t points = 0;
  };
  // A reviewed move after which best play on both sides would no longer
  // give its player the result it would have before: `was` and `now` are
  // that result's sign for the player (1 a win, 0 a draw, -1 a loss).
  struct TurningMove {
    Player player = Player::First;
    std::int64_t move = 0;
    int was = 0;
    int now = 0;
  };
  // The review shows this many moves, and then how many more: a game of
  // endless answers keeps constant memory.
  static constexpr std::size_t kMaxReviewed = 10;

  TextForms texts_;
  CursorAtEndOfInput cursor_at_end_of_input_;
  GameSettings settings_;
  bool teaches_;
  RulesAt rules_at_ = RulesAt::ManualPage;
  std::function<void()> computer_pause_;
  GameEvents* events_ = nullptr;
  // Written every turn.
  FormatPattern first_prompt_;
  FormatPattern second_prompt_;
  // Both score lines in one pattern, written every turn, in four forms: by
  // whether the first and whether the second score is one point ("1
  // point"). A score seldom crosses one, so a pattern keeps its digits.
  std::array<std::array<FormatPattern, 2>, 2> scores_;
  FormatPattern typed_answer_;
  OutputBuffer output_;
  ByteReader input_;
  // Made once the seed is known, where the computer plays or hints are on.
  std::unique_ptr<Solver> solver_;
  PersonSeat person_seat_;
  std::optional<ComputerSeat> computer_seat_;
  // Each player's moves (takes) so far, First's then Second's.
  std::array<std::int64_t, 2> moves_made_{};
  bool hint_explained_ = false;
  std::array<Loss, kMaxReviewed> losses_{};
  std::int64_t loss_count_ = 0;
  std::optional<TurningMove> turning_move_;
};

}  // namespace pelsor
