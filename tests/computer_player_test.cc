#include "model/computer_player.h"

#include <gtest/gtest.h>

#include <array>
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

// The perfect level against players who name 0 and -1 as well as numbers:
// one at random among all the moves of its line, one that plays best with
// a random move now and then. Whatever the other player does, the game ends,
// and at or above the value of the deal for the computer's seat.
TEST(ComputerPlayerTest, PerfectNeverEndsBelowTheDealsValue) {
  Solver solver;
  std::mt19937 chances(2024);
  // 1925 and 30343: deals where best play over takes alone lost to 0 and -1.
  for (const std::int32_t seed : {1925, 30343, 0, 7}) {
    for (const Player seat : {Player::First, Player::Second}) {
      for (const int random_share : {100, 20}) {
        GameState game = dealtGame(seed);
        const std::int32_t value = solver.solveDeal(game.board());
        ComputerPlayer computer(Level::Perfect, seed);
        int turns = 0;
        for (; !game.isOver() && turns < 100000; ++turns) {
          if (game.mover() == seat) {
            game.takeCell(computer.chooseIndex(game, solver));
          } else if (static_cast<int>(chances() % 100) < random_share) {
            game.takeCell(static_cast<int>(chances() % kBoardSize));
          } else {
            game.takeCell(solver.solve(game).moves[0].index);
          }
          game.endTurn();
        }
        ASSERT_TRUE(game.isOver()) << "seed " << seed;
        const std::int32_t margin = game.score(Player::First) - game.score(Player::Second);
        if (seat == Player::First) {
          EXPECT_GE(margin, value) << "seed " << seed << ", random " << random_share;
        } else {
          EXPECT_LE(margin, value) << "seed " << seed << ", random " << random_share;
        }
      }
    }
  }
}

// Of moves of equal margin the perfect level takes a number, so that its
// games end whenever the other player lets them.
TEST(ComputerPlayerTest, PerfectTakesANumberOfEqualMargins) {
  Solver solver;
  std::mt19937 chances(5);
  for (const std::int32_t seed : {3, 1925}) {
    GameState game = dealtGame(seed);
    ComputerPlayer computer(Level::Perfect, seed);
    for (int turn = 0; !game.isOver() && turn < 400; ++turn) {
      const Solution solution = solver.solve(game);
      const int index = computer.chooseIndex(game, solver);
      const std::int32_t number = numberAt(game, index);
      EXPECT_EQ(index, solution.moves[0].index);
      for (const MoveMargin& move : solution) {
        if (move.margin == solution.margin && move.number >= kLowestNumber) {
          EXPECT_GE(number, kLowestNumber) << "seed " << seed << ", turn " << turn;
        }
      }
      game.takeCell(static_cast<int>(chances() % kBoardSize));
      game.endTurn();
    }
  }
}

// The levels below greedy and greedy take a number of their line, greedy
// the largest, the first of equals; every level is the same for the same
// seed and answers.
TEST(ComputerPlayerTest, LevelsTakeNumbersOfTheirLine) {
  Solver solver;
  for (std::int32_t seed = 0; seed < 200; ++seed) {
    for (const LevelEntry& entry : kLevels) {
      const Level level = entry.level;
      const bool solves = level > Level::Greedy;
      // A deal's table takes a while; the levels that solve play a few.
      if (solves && seed % 40 != 0) continue;
      GameState game = dealtGame(seed);
      GameState again = game;
      ComputerPlayer player(level, seed);
      ComputerPlayer twin(level, seed);
      // Two perfect players may circle for ever where every take loses
      // (seed 120 does, from its sixth move); the rules allow it.
      for (int turn = 0; !game.isOver() && turn < 200; ++turn) {
        const int index = player.chooseIndex(game, solver);
        ASSERT_EQ(twin.chooseIndex(again, solver), index);
        const std::int32_t number = numberAt(game, index);
        if (!solves) {
          ASSERT_GE(number, kLowestNumber);
        }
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

// Of equal largest numbers the greedy level takes the first in the line
// (from the left for the first player, from the top for the second), as
// the solver breaks ties.
TEST(ComputerPlayerTest, GreedyTakesTheFirstOfEqualLargestNumbers) {
  // clang-format off
  const Board::Cells cells = {
      8, -1, 2, 8,
      3,  0, 5, 1,
      4,  6, 7, 9,
      1,  6, 2, 3};
  // clang-format on
  Solver solver;
  GameState game(Board(cells, {0, 1}));
  EXPECT_EQ(ComputerPlayer(Level::Greedy, 0).chooseIndex(game, solver), 0);
  game.takeCell(2);  // the 2: the marker is on (0, 2), and the second moves
  ASSERT_EQ(game.mover(), Player::Second);
  // Column 2 holds 5, 7 and 2 below the marker: the 7.
  EXPECT_EQ(ComputerPlayer(Level::Greedy, 0).chooseIndex(game, solver), 2);
  game.takeCell(2);  // the 7: the marker is on (2, 2)
  // Row 2 holds 4, 6 and 9: the 9, at the end of the row.
  EXPECT_EQ(ComputerPlayer(Level::Greedy, 0).chooseIndex(game, solver), 3);
  game.takeCell(1);  // the first takes the 6: the marker is on (2, 1)
  // Column 1 holds the empty (1, 1) and the 6 at the bottom: the 6.
  EXPECT_EQ(ComputerPlayer(Level::Greedy, 0).chooseIndex(game, solver), 3);
}

// The ladder on a few deals, in both seats: each level gives up fewer
// points against the perfect level than the one below it, and wins more of
// its games against that level than it loses. (bench/run measures the same
// over every 32nd deal.)
TEST(ComputerPlayerTest, EachLevelIsStrongerThanTheOneBelow) {
  constexpr int kTurnLimit = 1000;
  constexpr std::int32_t kDeals = 32768;
  constexpr std::int32_t kStride = 2048;
  Solver solver;
  std::array<std::int64_t, kLevels.size()> given_up{};
  std::array<int, kLevels.size()> wins_over_below{};
  std::array<int, kLevels.size()> losses_to_below{};
  // The first player's margin at the end; a game that circles past the
  // limit counts as a draw.
  const auto margin = [&](std::int32_t seed, Level first, Level second) {
    const GameState game = playComputers(seed, first, second, solver, kTurnLimit);
    return game.isOver() ? game.score(Player::First) - game.score(Player::Second) : 0;
  };
  for (std::int32_t seed = 0; seed < kDeals; seed += kStride) {
    const std::int32_t value = solver.solveDeal(dealtGame(seed).board());
    for (std::size_t at = 0; at < kLevels.size(); ++at) {
      const Level level = kLevels[at].level;
      given_up[at] += value - margin(seed, level, Level::Perfect);
      given_up[at] += margin(seed, Level::Perfect, level) - value;
      if (at == 0) continue;
      const Level below = kLevels[at - 1].level;
      for (const std::int32_t won : {margin(seed, level, below), -margin(seed, below, level)}) {
        wins_over_below[at] += won > 0;
        losses_to_below[at] += won < 0;
      }
    }
  }
  EXPECT_EQ(given_up.back(), 0);
  for (std::size_t at = 1; at < kLevels.size(); ++at) {
    EXPECT_LT(given_up[at], given_up[at - 1]) << kLevels[at].name;
    EXPECT_GT(wins_over_below[at], losses_to_below[at]) << kLevels[at].name;
  }
}

TEST(ComputerPlayerTest, LevelNames) {
  for (const LevelEntry& entry : kLevels) {
    EXPECT_EQ(levelNamed(entry.name), entry.level);
    EXPECT_EQ(levelName(entry.level), entry.name);
  }
  EXPECT_EQ(levelNamed("Perfect"), std::nullopt);
  EXPECT_EQ(levelNamed(""), std::nullopt);
}

}  // namespace
}  // namespace pelsor
