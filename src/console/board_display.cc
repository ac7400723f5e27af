#include "console/board_display.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>

#include "console/texts.h"

namespace pelsor {

namespace {

constexpr std::size_t kCellWidth = 3;
// Room for the widest code, "-2147483648".
constexpr std::size_t kWidestCell = std::numeric_limits<std::int32_t>::digits10 + 2;
static_assert(kMaxBoardText >= kBoardSize * (kBoardSize * kWidestCell + texts::kRowEnd.size()));

// The three characters of every code a board in play holds, from MarkerCell
// up to the highest number: the board is drawn a turn at a time, and long
// games have millions of turns. Each entry has a fourth byte so that a cell
// is one four-byte store; the byte lands where the next cell or the row end
// is written next.
using CellText = std::array<char, kCellWidth + 1>;
using CellTexts = std::array<CellText, kHighestNumber - MarkerCell + 1>;
constexpr CellTexts cellTexts(std::string_view empty_cell) {
  CellTexts cells{};
  for (std::int32_t code = MarkerCell; code <= kHighestNumber; ++code) {
    CellText& cell = cells[static_cast<std::size_t>(code - MarkerCell)];
    const std::string_view fixed = code == MarkerCell  ? texts::kMarkerCell
                                   : code == EmptyCell ? empty_cell
                                                       : std::string_view();
    if (!fixed.empty()) {
      for (std::size_t i = 0; i < kCellWidth; ++i) cell[i] = fixed[i];
      cell[kCellWidth] = ' ';
    } else {
      cell = {' ', code >= 10 ? static_cast<char>('0' + code / 10) : ' ',
              static_cast<char>('0' + code % 10), ' '};
    }
  }
  return cells;
}
constexpr CellTexts kCellTexts = cellTexts(texts::kEmptyCell);
constexpr CellTexts kDottedCellTexts = cellTexts(texts::kDottedEmptyCell);

// Kept out of line where the compiler can be told so: inlined, the rare path
// doubles the cost of every common cell.
#if defined(_MSC_VER)
#define PELSOR_OUT_OF_LINE __declspec(noinline)
#elif defined(__GNUC__)
#define PELSOR_OUT_OF_LINE __attribute__((noinline))
#else
#define PELSOR_OUT_OF_LINE
#endif

// A code a deal never makes: right-aligned, as wide as it needs.
PELSOR_OUT_OF_LINE char* drawUnusualCell(char* next, std::int32_t code) {
  char digits[kWidestCell];
  const auto converted = std::to_chars(std::begin(digits), std::end(digits), code);
  const auto length = static_cast<std::size_t>(converted.ptr - digits);
  if (length < kCellWidth) {
    std::memset(next, ' ', kCellWidth - length);
    next += kCellWidth - length;
  }
  std::memcpy(next, digits, length);
  return next + length;
}

// Writes the cell at `next` and returns the end of what it wrote.
// REQUIRES: a cell or a row end is written at the end next.
char* drawCell(char* next, std::int32_t code, const CellTexts& cell_texts) {
  const std::uint32_t index =
      static_cast<std::uint32_t>(code) - static_cast<std::uint32_t>(MarkerCell);
  if (index >= cell_texts.size()) [[unlikely]]
    return drawUnusualCell(next, code);
  std::memcpy(next, cell_texts[index].data(), sizeof(CellText));
  return next + kCellWidth;
}

}  // namespace

char* drawBoard(char* at, const Board& board, EmptyCells empty_cells) {
  const CellTexts& cell_texts = empty_cells == EmptyCells::Dotted ? kDottedCellTexts : kCellTexts;
  for (int row = 0; row < kBoardSize; ++row) {
    for (int column = 0; column < kBoardSize; ++column) {
      at = drawCell(at, board.cell(row, column), cell_texts);
    }
    at = std::copy(texts::kRowEnd.begin(), texts::kRowEnd.end(), at);
  }
  return at;
}

std::string renderBoard(const Board& board, EmptyCells empty_cells) {
  std::string text(kMaxBoardText, '\0');
  text.resize(static_cast<std::size_t>(drawBoard(text.data(), board, empty_cells) - text.data()));
  return text;
}

}  // namespace pelsor
