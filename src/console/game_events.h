// What happens in a game, step by step, as data: for a front end that shows
// the game other than as the text (the web page's board, its live region),
// so that it is told the game's state and never reads it out of the text.
// The dialogue reports to it as it plays; the text it writes is the same
// with or without one.

#pragma once

#include <cstdint>

#include "model/game_state.h"
#include "model/solver.h"

namespace pelsor {

// The questions the dialogue asks.
enum class Question {
  Seed,     // the seed prompt
  Move,     // the mover's prompt: a number to take
  Ordinal,  // which of several equal numbers
  Closing,  // press any key
};

// Why an answer took nothing.
enum class Refusal {
  NoMatch,           // the mover's line holds no such number
  OrdinalOutOfRange  // no such place among the matches
};

// Every event, with what a front end needs to show it. Each has an empty
// default, so that a front end takes only what it shows.
class GameEvents {
 public:
  virtual ~GameEvents() = default;

  // The board dealt from the seed; First is to move.
  virtual void dealt(std::int32_t /*seed*/, const Board& /*board*/) {}

  // A turn begins: the board, the mover and both scores as they stand, and
  // whether a person answers (or the computer).
  virtual void turnStarted(const GameState& /*game*/, bool /*person_answers*/) {}

  // The hint for a person's move: each take with its margin, best first.
  virtual void hinted(const Solution& /*solution*/) {}

  // The ordinal question: `number` stands at these line indices.
  virtual void askedOrdinal(std::int32_t /*number*/, const MatchList& /*matches*/) {}

  // A question is answered with a number, by a person or by the program
  // (`by_computer`: the computer's moves, a seed given on the command line). The
  // closing wait's answer is any answer, and has no value.
  virtual void answered(Question /*question*/, std::int32_t /*value*/, bool /*by_computer*/) {}

  // `taker` took the cell at `cell`, which held `code` (a number, 0 or -1).
  virtual void took(Player /*taker*/, Position /*cell*/, std::int32_t /*code*/) {}

  // The answer took nothing; the same player is to move again.
  virtual void refused(Refusal /*refusal*/) {}

  // After every answer of the mover: the board and both scores as they now
  // stand.
  virtual void scored(const GameState& /*game*/) {}

  // The game is over.
  virtual void ended(const GameResult& /*result*/) {}

  // The closing wait: press any key.
  virtual void closingWait() {}
};

}  // namespace pelsor
