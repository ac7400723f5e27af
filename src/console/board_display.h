// The board as the players see it: four rows of four cells, three
// characters a cell, with no frame or numbering.

#pragma once

#include <string>

#include "model/board.h"

namespace pelsor {

// Each row is twelve characters and a line feed: a taken cell is three
// spaces, the marker "  +", a number right-aligned in three characters
// (wider only for codes a dealt board never holds). ASCII, the same bytes in
// every encoding.
std::string renderBoard(const Board& board);

}  // namespace pelsor
