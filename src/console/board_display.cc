#include "console/board_display.h"

#include <charconv>
#include <iterator>

#include "console/texts.h"

namespace pelsor {

namespace {

constexpr std::size_t kCellWidth = 3;

void appendCell(std::string& out, std::int32_t code) {
  if (code == EmptyCell) {
    out += texts::kEmptyCell;
  } else if (code == MarkerCell) {
    out += texts::kMarkerCell;
  } else {
    char digits[16];
    const auto converted = std::to_chars(std::begin(digits), std::end(digits), code);
    const auto length = static_cast<std::size_t>(converted.ptr - digits);
    if (length < kCellWidth) out.append(kCellWidth - length, ' ');
    out.append(digits, length);
  }
}

}  // namespace

std::string renderBoard(const Board& board) {
  std::string out;
  out.reserve(kBoardSize * (kBoardSize * kCellWidth + texts::kRowEnd.size()));
  for (int row = 0; row < kBoardSize; ++row) {
    for (int column = 0; column < kBoardSize; ++column) appendCell(out, board.cell(row, column));
    out += texts::kRowEnd;
  }
  return out;
}

}  // namespace pelsor
