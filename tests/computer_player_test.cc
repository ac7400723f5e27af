#include "model/computer_player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace pelsor {
namespace {

GameState dealtGame(std::int32_t seed) {
  RandomSource random(seed);
  return GameState(dealBoard(random));
}

std::vector<int> takes(const GameState& game) {
  std::vector<int> indices;
  for (std::int32_t number = kLowestNumber; number <= kHighestNumber; ++number) {
    for (const int index : game.findMatches(number)) indices.push_back(index);
  }
  return indices;
}

std::int32_t numberAt(const GameState& game, int index) {
  const Position marker = game.marker();
  return game.mover() == Player::First ? game.board().cell(marker.row, index)
                                       : game.board().cell(index, marker.column);
}

// The perfect level against a player who takes a random number of the
// line: whatever the other player does, it ends at or above the value of
// the deal for its seat.
TEST(ComputerPlayerTest, PerfectNeverEndsBelowTheDealsValue) {
  Solver solver;
  std::mt19937 chances(2024);
  for (const Player seat : {Player::First, Player::Second}) {
    for (std::int32_t seed = 0; seed < 1000; ++seed) {
      GameState game = dealtGame(seed);
      const std::int32_t value = solver.solveDeal(game.board());
      ComputerPlayer computer(Level::Perfect, seed);
      while (!game.isOver()) {
        if (game.mover() == seat) {
          game.takeCell(computer.chooseIndex(game, solver));
        } else {
          const std::vector<int> open = takes(game);
          game.takeCell(open[chances() % open.size()]);
        }
        game.endTurn();
      }
      const std::int32_t margin = game.score(Player::First) - game.score(Player::Second);
      if (seat == Player::First) {
        ASSERT_GE(margin, value) << "seed " << seed;
      } else {
        ASSERT_LE(margin, value) << "seed " << seed;
      }
    }
  }
}

// Every level takes a number of its line; greedy the largest, the first of
// equals; the random level is the same for the same seed and answers.
TEST(ComputerPlayerTest, LevelsTakeNumbersOfTheirLine) {
  Solver solver;
  for (std::int32_t seed = 0; seed < 200; ++seed) {
    for (const Level level : {Level::Random, Level::Greedy, Level::Perfect}) {
      GameState game = dealtGame(seed);
      GameState again = game;
      ComputerPlayer player(level, seed);
      ComputerPlayer twin(level, seed);
      while (!game.isOver()) {
        const int index = player.chooseIndex(game, solver);
        ASSERT_EQ(twin.chooseIndex(again, solver), index);
        const std::int32_t number = numberAt(game, index);
        ASSERT_GE(number, kLowestNumber);
        if (level == Level::Greedy) {
          for (const int other : takes(game)) {
            const std::int32_t rival = numberAt(game, other);
            ASSERT_TRUE(rival < number || (rival == number && other >= index));
          }
        }
        game.takeCell(index);
        again.takeCell(index);
        game.endTurn();
      }
    }
  }
}

TEST(ComputerPlayerTest, LevelNames) {
  for (const Level level : {Level::Random, Level::Greedy, Level::Perfect}) {
    EXPECT_EQ(levelNamed(levelName(level)), level);
  }
  EXPECT_EQ(levelNamed("Perfect"), std::nullopt);
  EXPECT_EQ(levelNamed(""), std::nullopt);
}

}  // namespace
}  // namespace pelsor
