#include "console/board_display.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace pelsor {
namespace {

constexpr std::int32_t M = MarkerCell;

TEST(RenderBoardTest, EveryCellTakesThreeColumns) {
  RandomSource seed0(0);
  EXPECT_EQ(renderBoard(dealBoard(seed0)),
            "  7  +  9  5\n"
            "  3  9  9  9\n"
            "  6  3  4  1\n"
            "  6 10  2  1\n");
  // Taken cells keep their width, down to a row of nothing but the marker in
  // its last column.
  EXPECT_EQ(renderBoard(Board({0, 0, 0, M, 10, 0, 1, 0, 0, 0, 0, 0, 9, 8, 7, 6}, {0, 3})),
            "           +\n"
            " 10     1   \n"
            "            \n"
            "  9  8  7  6\n");
  // Codes a deal never makes still keep the columns apart.
  EXPECT_EQ(renderBoard(Board({100, -5, 0, M, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 3})),
            "100 -5     +\n"
            "            \n"
            "            \n"
            "            \n");
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(renderBoard(Board({kMax, kMin, 11, M, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -2}, {0, 3})),
            "2147483647-2147483648 11  +\n"
            "            \n"
            "            \n"
            "          -2\n");
}

}  // namespace
}  // namespace pelsor
