// The board as the players see it: four rows of four cells, three
// characters per cell, with no frame or numbering.

#pragma once

#include <string>

#include "model/board.h"

namespace pelsor {

// How a taken cell shows: three spaces, or where the game teaches "  .",
// so that a row of them still reads as a row.
enum class EmptyCells { Blank, Dotted };

// Each row is twelve characters and a line feed: a taken cell as
// `empty_cells` says, the marker "  +", a number right-aligned in three
// characters (wider only for codes a dealt board never holds). ASCII, the
// same bytes in every encoding.
std::string renderBoard(const Board& board, EmptyCells empty_cells = EmptyCells::Blank);

// The most bytes drawBoard() writes, whatever the codes.
inline constexpr std::size_t kMaxBoardText = kBoardSize * (kBoardSize * 11 + 1);

// The same, written from `at`; returns the end of what it wrote.
// REQUIRES: room for kMaxBoardText bytes.
char* drawBoard(char* at, const Board& board, EmptyCells empty_cells = EmptyCells::Blank);

}  // namespace pelsor
