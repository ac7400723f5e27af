#include "model/game_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace pelsor {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::int32_t M = MarkerCell;

GameState dealtGame(std::int32_t seed) {
  RandomSource random(seed);
  return GameState(dealBoard(random));
}

// Names a number and, where it matches several cells, picks the ordinal-th;
// returns whether a cell was taken. This is the order the dialogue follows.
bool name(GameState& game, std::int32_t number, int ordinal = 1) {
  const MatchList matches = game.findMatches(number);
  if (ordinal < 1 || ordinal > matches.size()) return false;
  game.takeCell(matches[ordinal - 1]);
  return true;
}

TEST(GameStateTest, StartsWithFirstToMoveAndNoScores) {
  const GameState game = dealtGame(0);
  EXPECT_EQ(game.mover(), Player::First);
  EXPECT_EQ(game.score(Player::First), 0);
  EXPECT_EQ(game.score(Player::Second), 0);
  EXPECT_FALSE(game.isOver());
  EXPECT_FALSE(game.isLineExhausted());
  EXPECT_EQ(game.result(), (GameResult{Outcome::Draw, 0}));
}

// Board of seed 0:   7 + 9 5 / 3 9 9 9 / 6 3 4 1 / 6 10 2 1
TEST(GameStateTest, Seed0OpeningWithTwoOrdinalQuestions) {
  GameState game = dealtGame(0);

  EXPECT_THAT(game.findMatches(9).indices(), ElementsAre(2));
  game.takeCell(2);
  EXPECT_EQ(game.score(Player::First), 9);
  EXPECT_EQ(game.marker(), (Position{0, 2}));
  EXPECT_EQ(game.board().cell(0, 1), EmptyCell);
  EXPECT_EQ(game.board().cell(0, 2), MarkerCell);
  EXPECT_EQ(game.mover(), Player::Second);
  EXPECT_FALSE(game.endTurn());

  EXPECT_THAT(game.findMatches(9).indices(), ElementsAre(1));
  game.takeCell(1);
  EXPECT_EQ(game.score(Player::Second), 9);
  EXPECT_EQ(game.marker(), (Position{1, 2}));
  EXPECT_FALSE(game.endTurn());

  EXPECT_THAT(game.findMatches(9).indices(), ElementsAre(1, 3));
  game.takeCell(3);
  EXPECT_EQ(game.score(Player::First), 18);
  EXPECT_EQ(game.marker(), (Position{1, 3}));
  EXPECT_FALSE(game.endTurn());

  EXPECT_THAT(game.findMatches(1).indices(), ElementsAre(2, 3));
  game.takeCell(2);
  EXPECT_EQ(game.score(Player::Second), 10);
  EXPECT_EQ(game.marker(), (Position{2, 3}));
  EXPECT_EQ(game.mover(), Player::First);
  EXPECT_FALSE(game.endTurn());

  const Board expected({7, 0, 0, 5, 3, 9, 0, 0, 6, 3, 4, M, 6, 10, 2, 1}, {2, 3});
  EXPECT_EQ(game.board(), expected);
}

TEST(GameStateTest, NumbersOutsideTheMoversLineMatchNothing) {
  const GameState game = dealtGame(0);  // First's row: 7 + 9 5
  for (std::int32_t number : {11, 12, 3, 10, 0, -2, std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_THAT(game.findMatches(number).indices(), IsEmpty()) << number;
  }
}

TEST(GameStateTest, NamingZeroMovesTheMarkerOntoATakenCell) {
  // First's row holds one number and two taken cells.
  GameState game(Board({0, M, 5, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0}, {0, 1}));
  EXPECT_THAT(game.findMatches(0).indices(), ElementsAre(0, 3));
  game.takeCell(3);
  EXPECT_EQ(game.score(Player::First), 0);
  EXPECT_EQ(game.marker(), (Position{0, 3}));
  EXPECT_EQ(game.board().cell(0, 1), EmptyCell);
  EXPECT_EQ(game.mover(), Player::Second);
  // Second's column 3 now holds nothing else: the game is over.
  EXPECT_TRUE(game.endTurn());

  // With a single taken cell in the line there is nothing to ask.
  GameState single(Board({7, M, 5, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0}, {0, 1}));
  EXPECT_THAT(single.findMatches(0).indices(), ElementsAre(3));
}

TEST(GameStateTest, NamingMinusOneCostsAPointAndPassesTheTurn) {
  GameState game = dealtGame(0);
  EXPECT_THAT(game.findMatches(-1).indices(), ElementsAre(1));
  game.takeCell(1);
  EXPECT_EQ(game.score(Player::First), -1);
  EXPECT_EQ(game.marker(), (Position{0, 1}));
  EXPECT_EQ(game.board().cell(0, 1), MarkerCell);
  EXPECT_EQ(game.mover(), Player::Second);

  EXPECT_TRUE(name(game, -1));
  EXPECT_TRUE(name(game, -1));
  EXPECT_EQ(game.score(Player::First), -2);
  EXPECT_EQ(game.score(Player::Second), -1);
  EXPECT_FALSE(game.endTurn());
  EXPECT_EQ(game.result(), (GameResult{Outcome::SecondWins, 1}));
}

TEST(GameStateTest, OnlyTheNextMoversLineEndsTheGame) {
  // First takes the 3; Second's new column holds nothing else, although
  // First's row still has 4 and 5.
  GameState ended(Board({M, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0}));
  ASSERT_TRUE(name(ended, 3));
  EXPECT_TRUE(ended.isLineExhausted());
  EXPECT_TRUE(ended.endTurn());
  EXPECT_TRUE(ended.isOver());
  EXPECT_EQ(ended.result(), (GameResult{Outcome::FirstWins, 3}));

  // First empties its own row, but Second's column still holds a 2.
  GameState goes_on(Board({M, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0}));
  ASSERT_TRUE(name(goes_on, 3));
  EXPECT_FALSE(goes_on.endTurn());
  EXPECT_FALSE(goes_on.isOver());
}

TEST(GameStateTest, ARefusedAnswerLeavesTheSameMoverAndStillRunsTheEndTest) {
  GameState game(Board({M, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0}));
  const GameState before = game;
  EXPECT_FALSE(name(game, 4));
  EXPECT_EQ(game.mover(), Player::First);
  EXPECT_EQ(game.board(), before.board());
  EXPECT_FALSE(game.endTurn());

  // Ordinal 0, a negative one and one past the matches are refused alike.
  GameState twice(Board({M, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0}));
  for (int ordinal : {0, -1, 3}) {
    EXPECT_FALSE(name(twice, 3, ordinal)) << ordinal;
    EXPECT_EQ(twice.board(), Board({M, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0}));
  }
}

// Whole games: the lead decides the result, down to a single point, for
// either player, and equal scores are a draw. Each number named takes one
// cell, and only the last one ends the game.
TEST(GameStateTest, TheLeadDecidesTheResult) {
  struct Case {
    Board board;
    std::vector<std::int32_t> numbers;
    GameResult expected;
  };
  const Case cases[] = {
      {Board({M, 3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0}), {3, 3}, {Outcome::Draw, 0}},
      {Board({M, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0}),
       {2, 1},
       {Outcome::FirstWins, 1}},
      {Board({M, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0}),
       {2, 3},
       {Outcome::SecondWins, 1}},
      {Board({M, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0}),
       {1},
       {Outcome::FirstWins, 1}},
  };
  for (const Case& c : cases) {
    GameState game(c.board);
    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
      ASSERT_TRUE(name(game, c.numbers[i])) << c.numbers[i];
      EXPECT_EQ(game.endTurn(), i + 1 == c.numbers.size());
    }
    EXPECT_EQ(game.result(), c.expected);
  }
}

// The board does not police its codes, which lets a few takes reach the ends
// of the 32-bit range that endless -1 takes would reach after billions.
TEST(GameStateTest, ScoresWrapIn32BitsAndTheResultIsExact) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  GameState game(Board({M, kMax, 0, kMax, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0}));
  ASSERT_TRUE(name(game, kMax));
  ASSERT_TRUE(name(game, -1));
  EXPECT_EQ(game.score(Player::First), kMax);
  EXPECT_EQ(game.score(Player::Second), -1);
  EXPECT_EQ(game.result(), (GameResult{Outcome::FirstWins, std::int64_t{1} << 31}));

  ASSERT_TRUE(name(game, kMax));
  EXPECT_EQ(game.score(Player::First), -2);
  EXPECT_EQ(game.result(), (GameResult{Outcome::SecondWins, 1}));
}

}  // namespace
}  // namespace pelsor
