/*
 * Checks dealBoard against fixed boards for known seeds and confirms that it takes a fixed number
 * of draws from its RandomSource. It also walks every seed up to RandomSource::kMaxValue and
 * checks that each deal has one marker in range, with every other cell from 1 to 10.
 */
#include "model/board.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace pelsor {
namespace {

constexpr std::int32_t M = MarkerCell;

struct DealCase {
  std::int32_t seed;
  Board expected;
};

// The boards that known seeds deal; any change to a draw, its order or its
// scaling changes one of them.
TEST(DealBoardTest, KnownSeedsDealTheirKnownBoards) {
  const Board seed0({7, M, 9, 5, 3, 9, 9, 9, 6, 3, 4, 1, 6, 10, 2, 1}, {0, 1});
  const Board seedMinus1({M, 10, 1, 8, 8, 6, 7, 3, 9, 4, 6, 10, 10, 7, 10, 7}, {0, 0});
  // Seeds that agree in their low 15 bits deal the same board. Both 32768 and the int32 minimum
  // have low bits 0, like seed 0, while -1 and the int32 maximum have low bits 32767.
  const DealCase cases[] = {
      {0, seed0},
      {1, Board({2, 6, M, 1, 8, 3, 10, 4, 2, 1, 1, 2, 2, 3, 4, 6}, {0, 2})},
      {2, Board({M, 4, 4, 8, 3, 7, 1, 9, 9, 9, 8, 2, 8, 5, 6, 10}, {0, 0})},
      {91, Board({1, 10, 7, 2, 5, M, 10, 2, 5, 3, 4, 3, 1, 3, 6, 8}, {1, 1})},
      {100, Board({8, 3, 6, 1, 1, 7, M, 8, 5, 7, 9, 10, 5, 7, 1, 9}, {1, 2})},
      {-1, seedMinus1},
      {32767, seedMinus1},
      {32768, seed0},
      {std::numeric_limits<std::int32_t>::min(), seed0},
      {std::numeric_limits<std::int32_t>::max(), seedMinus1},
  };
  for (const DealCase& c : cases) {
    RandomSource random(c.seed);
    EXPECT_EQ(dealBoard(random), c.expected) << "seed " << c.seed;
  }
}

TEST(DealBoardTest, UsesExactlyEighteenDraws) {
  RandomSource dealt(0), counted(0);
  dealBoard(dealt);
  // Matching the value after 18 draws shows that the deal took exactly 18, since one draw more or
  // fewer would shift the sequence.
  for (int draw = 0; draw < 18; ++draw) counted.nextValue();
  EXPECT_EQ(dealt.nextValue(), counted.nextValue());
}

// A seed's low 15 bits decide the deal, so these are all the boards there are.
TEST(DealBoardTest, EveryDealKeepsTheBoardInvariant) {
  for (std::int32_t seed = 0; seed <= RandomSource::kMaxValue; ++seed) {
    RandomSource random(seed);
    const Board board = dealBoard(random);
    const Position marker = board.marker();
    // The marker is dealt only into rows and columns 0 to 2.
    ASSERT_LT(marker.row, 3) << "seed " << seed;
    ASSERT_LT(marker.column, 3) << "seed " << seed;
    ASSERT_GE(marker.row, 0) << "seed " << seed;
    ASSERT_GE(marker.column, 0) << "seed " << seed;
    int markers = 0;
    for (int row = 0; row < kBoardSize; ++row) {
      for (int column = 0; column < kBoardSize; ++column) {
        const std::int32_t code = board.cell(row, column);
        if (code == MarkerCell) {
          ++markers;
          ASSERT_EQ(marker, (Position{row, column})) << "seed " << seed;
        } else {
          ASSERT_GE(code, 1) << "seed " << seed;
          ASSERT_LE(code, 10) << "seed " << seed;
        }
      }
    }
    // There must be exactly one marker, found where marker() says it is.
    ASSERT_EQ(markers, 1) << "seed " << seed;
  }
}

}  // namespace
}  // namespace pelsor
