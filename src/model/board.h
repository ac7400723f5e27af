// The 4 x 4 playing field: a code per cell and the marker's position, and
// dealBoard(), which fills a fresh board from a RandomSource.

#pragma once

#include <array>
#include <cstdint>

#include "model/random_source.h"

namespace pelsor {

// Cell codes. 1 to 10 are numbers still to take.
inline constexpr std::int32_t EmptyCell = 0;    // taken, or left by the marker
inline constexpr std::int32_t MarkerCell = -1;  // the marker stands here

inline constexpr int kBoardSize = 4;  // rows, and columns
inline constexpr std::int32_t kLowestNumber = 1;
inline constexpr std::int32_t kHighestNumber = 10;

struct Position {
  int row = 0;
  int column = 0;

  friend bool operator==(const Position&, const Position&) = default;
};

// A plain value. The rules keep its invariant (exactly one MarkerCell, at
// marker()); the board itself does not police it.
class Board {
 public:
  using Cells = std::array<std::int32_t, kBoardSize * kBoardSize>;  // row by row

  Board() = default;
  Board(const Cells& cells, Position marker) : cells_(cells), marker_(marker) {}

  // REQUIRES: 0 <= row, column < kBoardSize.
  std::int32_t cell(int row, int column) const { return cells_[index(row, column)]; }
  std::int32_t cell(Position at) const { return cell(at.row, at.column); }
  void setCell(int row, int column, std::int32_t code) { cells_[index(row, column)] = code; }
  void setCell(Position at, std::int32_t code) { setCell(at.row, at.column, code); }

  Position marker() const { return marker_; }
  void setMarker(Position at) { marker_ = at; }

  friend bool operator==(const Board&, const Board&) = default;

 private:
  static std::size_t index(int row, int column) {
    return static_cast<std::size_t>(row * kBoardSize + column);
  }

  Cells cells_{};
  Position marker_{};
};

// Deals a new board with eighteen draws, in this order: the marker's row, its
// column (each in 0 to 2, so never the last row or column), then the sixteen
// numbers row by row. The number dealt under the marker is lost.
Board dealBoard(RandomSource& random);

}  // namespace pelsor
