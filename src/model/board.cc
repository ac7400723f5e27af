#include "model/board.h"

namespace pelsor {

namespace {

// The marker starts in one of the first three rows and columns only.
constexpr int kMarkerStartSpan = 3;

// Truncation toward zero; every product here is non-negative.
int drawMarkerCoordinate(RandomSource& random) {
  return static_cast<int>(random.nextFraction() * kMarkerStartSpan);
}

std::int32_t drawNumber(RandomSource& random) {
  return static_cast<std::int32_t>(random.nextFraction() * kHighestNumber + kLowestNumber);
}

}  // namespace

Board dealBoard(RandomSource& random) {
  Board board;
  Position marker;
  marker.row = drawMarkerCoordinate(random);
  marker.column = drawMarkerCoordinate(random);
  for (int row = 0; row < kBoardSize; ++row) {
    for (int column = 0; column < kBoardSize; ++column) {
      board.setCell(row, column, drawNumber(random));
    }
  }
  board.setCell(marker, MarkerCell);
  board.setMarker(marker);
  return board;
}

}  // namespace pelsor
