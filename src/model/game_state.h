// One game in progress and its rules: which line the player to move takes
// from, which cells match a number, what a take does to the board, the marker
// and the scores, when the game is over and who has won. No input or output.

#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "model/board.h"

namespace pelsor {

// First takes along the marker's row, Second along its column.
enum class Player { First, Second };

Player opponent(Player player);

enum class Outcome { FirstWins, SecondWins, Draw };

struct GameResult {
  Outcome outcome = Outcome::Draw;
  // The winner's lead, never negative; 0 for a draw. Wide enough for any two
  // 32-bit scores.
  std::int64_t difference = 0;

  friend bool operator==(const GameResult&, const GameResult&) = default;
};

// Line indices of the cells that match a number, in increasing order: column
// indices for First, row indices for Second.
class MatchList {
 public:
  // REQUIRES: fewer than kBoardSize indices added so far, each above the last.
  void add(int index) { indices_[static_cast<std::size_t>(size_++)] = index; }

  int size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // REQUIRES: 0 <= position < size().
  int operator[](int position) const { return indices_[static_cast<std::size_t>(position)]; }
  std::span<const int> indices() const {
    return {indices_.data(), static_cast<std::size_t>(size_)};
  }
  // For `for (int index : game.findMatches(number))`, which keeps the list
  // alive through the loop; a loop over `findMatches(number).indices()`
  // would read a list already gone.
  const int* begin() const { return indices_.data(); }
  const int* end() const { return indices_.data() + size_; }

  // The place of a line index among the matches, counted from 1 as the
  // ordinal question counts; 0 where it is not among them.
  int ordinalOf(int index) const {
    for (int position = 0; position < size_; ++position) {
      if (indices_[static_cast<std::size_t>(position)] == index) return position + 1;
    }
    return 0;
  }

 private:
  std::array<int, kBoardSize> indices_{};
  int size_ = 0;
};

class GameState {
 public:
  // First is to move, both scores are 0.
  explicit GameState(const Board& dealt) : board_(dealt) {}

  // The cells of the mover's line whose code equals the number. The codes are
  // compared as stored, so 0 matches taken cells and -1 the marker's own.
  MatchList findMatches(std::int32_t number) const;

  // The mover takes the cell at this line index: its code is added to the
  // mover's score, the marker moves onto it and the turn passes. Taking the
  // marker's own cell therefore costs a point and leaves the marker in place.
  // REQUIRES: index came from findMatches() for the number just named, and
  // the game is not over.
  void takeCell(int index);

  // Whether the mover's line holds nothing but the marker and taken cells.
  bool isLineExhausted() const;

  // The end test, run after every answer: sets the over flag when the line of
  // the player now to move is exhausted, and returns the over flag.
  bool endTurn();

  // The winner and the lead, from the scores as they stand.
  GameResult result() const;

  const Board& board() const { return board_; }
  Position marker() const { return board_.marker(); }
  Player mover() const { return mover_; }
  std::int32_t score(Player player) const { return scores_[slot(player)]; }
  bool isOver() const { return over_; }

 private:
  static std::size_t slot(Player player) { return player == Player::First ? 0 : 1; }
  // The board position of the mover's line cell at this index.
  Position lineCell(int index) const;

  Board board_;
  Player mover_ = Player::First;
  std::array<std::int32_t, 2> scores_{};
  bool over_ = false;
};

}  // namespace pelsor
