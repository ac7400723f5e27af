#include "model/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "model/computer_player.h"

namespace pelsor {
namespace {

GameState dealtGame(std::int32_t seed) {
  RandomSource random(seed);
  return GameState(dealBoard(random));
}

// Best play by plain recursion, with no table: the margin of the mover.
std::int32_t searchMargin(const GameState& game) {
  std::int32_t best = 0;
  bool any = false;
  for (std::int32_t number = kLowestNumber; number <= kHighestNumber; ++number) {
    for (const int index : game.findMatches(number)) {
      GameState next = game;
      next.takeCell(index);
      const std::int32_t margin = number - searchMargin(next);
      best = any ? std::max(best, margin) : margin;
      any = true;
    }
  }
  return best;
}

// Every take of the mover with its margin, as (index, number, margin), in
// line order.
std::vector<MoveMargin> searchMoves(const GameState& game) {
  std::vector<MoveMargin> moves;
  for (int index = 0; index < kBoardSize; ++index) {
    for (std::int32_t number = kLowestNumber; number <= kHighestNumber; ++number) {
      const MatchList matches = game.findMatches(number);
      if (std::find(matches.indices().begin(), matches.indices().end(), index) ==
          matches.indices().end()) {
        continue;
      }
      GameState next = game;
      next.takeCell(index);
      moves.push_back({index, number, number - searchMargin(next)});
    }
  }
  return moves;
}

void expectSolvedAsSearched(Solver& solver, const GameState& game, const std::string& where) {
  const Solution solution = solver.solve(game);
  EXPECT_EQ(solution.margin, searchMargin(game)) << where;
  std::vector<MoveMargin> solved(solution.begin(), solution.end());
  // Best first, ties to the larger number, then the lower index.
  EXPECT_TRUE(std::is_sorted(solved.begin(), solved.end(), [](const auto& a, const auto& b) {
    if (a.margin != b.margin) return a.margin > b.margin;
    return a.number != b.number ? a.number > b.number : a.index < b.index;
  })) << where;
  std::sort(solved.begin(), solved.end(),
            [](const auto& a, const auto& b) { return a.index < b.index; });
  EXPECT_EQ(solved, searchMoves(game)) << where;
  if (!solved.empty()) {
    EXPECT_EQ(solution.margin, solution.moves[0].margin) << where;
  }
}

// Seeds with something to show: 0 and 2 hold the same number more than once
// in a line (9 9 9, 9 9 8); 91 and 100 start away from the corner; -1 and
// 32767 agree in their low 15 bits, as 32768 and 98304 do with 0.
TEST(SolverTest, FreshDealsAsAPlainSearchFindsThem) {
  Solver solver;
  for (const std::int32_t seed : {0, 1, 2, 91, 100, -1, 32767, 32768, 98304, 12}) {
    const GameState game = dealtGame(seed);
    expectSolvedAsSearched(solver, game, "seed " + std::to_string(seed));
    EXPECT_EQ(solver.positionsSolved(), Solver::kMaxPositions) << seed;
  }
  RandomSource zero(0);
  RandomSource above(98304);
  EXPECT_EQ(solver.solveDeal(dealBoard(zero)), solver.solveDeal(dealBoard(above)));
}

// Positions along played games, odd answers (0 and -1) included, which lead
// to positions no take reaches; and the end, where the mover has nothing.
TEST(SolverTest, AnyPositionAsAPlainSearchFindsIt) {
  Solver solver;
  std::mt19937 chances(7);
  for (const std::int32_t seed : {0, 1, 5, 91, 100, 4242}) {
    GameState game = dealtGame(seed);
    for (int turn = 0; !game.isOver(); ++turn) {
      const std::string where = "seed " + std::to_string(seed) + ", turn " + std::to_string(turn);
      if (turn >= 2) expectSolvedAsSearched(solver, game, where);
      // Mostly a random take; now and then a 0 or a -1.
      std::vector<int> takes;
      for (std::int32_t number = kLowestNumber; number <= kHighestNumber; ++number) {
        for (const int index : game.findMatches(number)) takes.push_back(index);
      }
      const std::uint32_t roll = chances() % 8;
      const MatchList odd = game.findMatches(roll == 0 ? EmptyCell : MarkerCell);
      if (roll < 2 && !odd.empty()) {
        game.takeCell(odd[0]);
      } else {
        game.takeCell(takes[chances() % takes.size()]);
      }
      game.endTurn();
    }
    const Solution end = solver.solve(game);
    EXPECT_EQ(end.margin, 0) << seed;
    EXPECT_EQ(end.move_count, 0) << seed;
  }
}

// Seed 12: the second player's -1 leaves the first player's row empty but
// for the marker: no move is left, and nothing more to gain.
TEST(SolverTest, TheFirstPlayerRunsOutSoon) {
  Solver solver;
  GameState game = dealtGame(12);
  for (const std::int32_t number : {9, 4, 1, 10, 1, 5, 3}) {
    const MatchList matches = game.findMatches(number);
    ASSERT_FALSE(matches.empty()) << number;
    game.takeCell(matches[0]);
    expectSolvedAsSearched(solver, game, "after " + std::to_string(number));
  }
  game.takeCell(game.findMatches(MarkerCell)[0]);
  EXPECT_TRUE(game.endTurn());
  const Solution end = solver.solve(game);
  EXPECT_EQ(end.margin, 0);
  EXPECT_EQ(end.move_count, 0);
}

}  // namespace
}  // namespace pelsor
