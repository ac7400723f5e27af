// Best play, solved exactly. From any position (the cells that still hold a
// number, the marker's cell, the player to move) it gives the margin the
// mover can make sure of: the mover's points from here on minus the other
// player's, when both always take a number of the best margin. It also
// gives the margin each take leads to.
//
// A move here takes a number from the mover's line. The game's two odd
// answers, 0 (onto a taken cell) and -1 (the marker's own cell), are not
// moves of the solved game: they take no number, and could be repeated
// without end. A position they lead to is solved like any other.
//
// A game takes at most fifteen numbers, each from at most three, so every
// position reaches at most kMaxPositions others. The solver lays them out
// once, deepest last, and works backwards over them: the layout depends only
// on which cells hold numbers, so the layouts of fresh deals are kept and
// each further deal with the same start costs one pass.

#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "model/board.h"
#include "model/game_state.h"

namespace pelsor {

// One take and the margin it leads to, for the player who makes it.
struct MoveMargin {
  int index = 0;            // the line index of the cell taken
  std::int32_t number = 0;  // the number taken
  std::int32_t margin = 0;  // that number, minus the other player's margin after it

  friend bool operator==(const MoveMargin&, const MoveMargin&) = default;
};

// What the solver says of one position.
struct Solution {
  // The mover's margin under best play; 0 where the mover has no number.
  std::int32_t margin = 0;
  // Every take, best first; among equal margins the larger number, then the
  // lower line index.
  std::array<MoveMargin, kBoardSize - 1> moves{};
  int move_count = 0;

  const MoveMargin* begin() const { return moves.data(); }
  const MoveMargin* end() const { return moves.data() + move_count; }
};

class Solver {
 public:
  // The most positions that one position reaches, itself included: those of
  // a fresh deal. A position with fewer numbers reaches no more.
  static constexpr int kMaxPositions = 3355;

  Solver();
  ~Solver();
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  // The position on `board` with `mover` to move. Cells holding 1 to 10 are
  // numbers; every other code is a cell without one.
  // REQUIRES: board.marker() is the marker's cell.
  Solution solve(const Board& board, Player mover);
  Solution solve(const GameState& game) { return solve(game.board(), game.mover()); }

  // The first player's margin under best play from a freshly dealt board.
  std::int32_t solveDeal(const Board& dealt) { return solve(dealt, Player::First).margin; }

  // How many positions the last solve() went through, its root included.
  int positionsSolved() const { return positions_solved_; }

 private:
  struct Layout;
  class LayoutBuilder;

  // The layout of the positions that the root reaches, kept where it is a
  // fresh deal's.
  const Layout& layoutFor(std::uint16_t numbers, int marker, Player mover);

  std::unique_ptr<LayoutBuilder> builder_;
  // The layouts of fresh deals (First to move, a number on every cell but
  // the marker's), by the marker's cell; and one for any other position.
  std::array<std::unique_ptr<Layout>, kBoardSize * kBoardSize> fresh_deals_;
  std::unique_ptr<Layout> other_;
  std::unique_ptr<std::array<std::int16_t, kMaxPositions>> margins_;
  int positions_solved_ = 0;
};

}  // namespace pelsor
