// Measures each level of the computer over all 32768 deals, in both seats:
// the mean points it gives up against best play (its margin at the end
// against a perfect opponent, below the deal's value for its seat), and how
// often it beats, draws with and loses to a player who takes a random
// number of the line. Also what best play from both sides gives: how often
// the first player wins, draws and loses; and how long the perfect level
// takes to choose a move. The figures go in the README and the manual
// pages.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "model/computer_player.h"
#include "model/solver.h"

namespace {

using namespace pelsor;

constexpr std::int32_t kDeals = 32768;

GameState dealt(std::int32_t seed) {
  RandomSource random(seed);
  return GameState(dealBoard(random));
}

int randomTake(const GameState& game, std::mt19937& chances) {
  std::array<int, kBoardSize> takes{};
  std::size_t count = 0;
  for (std::int32_t number = kLowestNumber; number <= kHighestNumber; ++number) {
    for (const int index : game.findMatches(number)) takes[count++] = index;
  }
  return takes[chances() % count];
}

// The margin at the end for `seat`, with `level` in that seat and, in the
// other, a perfect player or (with no level) one who plays by chance.
std::int32_t play(std::int32_t seed, Level level, Player seat, bool against_perfect, Solver& solver,
                  std::mt19937& chances) {
  GameState game = dealt(seed);
  ComputerPlayer player(level, seed);
  ComputerPlayer perfect(Level::Perfect, seed);
  while (!game.isOver()) {
    if (game.mover() == seat) {
      game.takeCell(player.chooseIndex(game, solver));
    } else if (against_perfect) {
      game.takeCell(perfect.chooseIndex(game, solver));
    } else {
      game.takeCell(randomTake(game, chances));
    }
    game.endTurn();
  }
  const std::int32_t margin = game.score(Player::First) - game.score(Player::Second);
  return seat == Player::First ? margin : -margin;
}

}  // namespace

int main() {
  Solver solver;
  std::vector<std::int32_t> values(kDeals);
  int first_wins = 0;
  int draws = 0;
  for (std::int32_t seed = 0; seed < kDeals; ++seed) {
    values[static_cast<std::size_t>(seed)] = solver.solveDeal(dealt(seed).board());
    first_wins += values[static_cast<std::size_t>(seed)] > 0;
    draws += values[static_cast<std::size_t>(seed)] == 0;
  }
  std::printf("best play from both sides: first wins %.1f %%, draws %.1f %%, second wins %.1f %%\n",
              100.0 * first_wins / kDeals, 100.0 * draws / kDeals,
              100.0 * (kDeals - first_wins - draws) / kDeals);
  std::printf("%-8s %28s %10s %10s %10s\n", "level", "points given up (mean)", "beats", "draws",
              "loses");
  for (const LevelEntry& entry : kLevels) {
    const Level level = entry.level;
    std::mt19937 chances(12345);
    double given_up = 0;
    int wins = 0;
    int level_draws = 0;
    int losses = 0;
    for (const Player seat : {Player::First, Player::Second}) {
      for (std::int32_t seed = 0; seed < kDeals; ++seed) {
        const std::int32_t value = values[static_cast<std::size_t>(seed)];
        const std::int32_t seat_value = seat == Player::First ? value : -value;
        given_up += seat_value - play(seed, level, seat, true, solver, chances);
        const std::int32_t against_chance = play(seed, level, seat, false, solver, chances);
        wins += against_chance > 0;
        level_draws += against_chance == 0;
        losses += against_chance < 0;
      }
    }
    const double games = 2.0 * kDeals;
    std::printf("%-8s %28.2f %9.1f%% %9.1f%% %9.1f%%\n", std::string(entry.name).c_str(),
                given_up / games, 100.0 * wins / games, 100.0 * level_draws / games,
                100.0 * losses / games);
  }

  // Every move of perfect play from both sides, over all deals, timed one
  // at a time as the game asks for them.
  using Clock = std::chrono::steady_clock;
  Clock::duration total{};
  Clock::duration longest{};
  std::int64_t moves = 0;
  for (std::int32_t seed = 0; seed < kDeals; ++seed) {
    GameState game = dealt(seed);
    ComputerPlayer player(Level::Perfect, seed);
    while (!game.isOver()) {
      const Clock::time_point start = Clock::now();
      const int index = player.chooseIndex(game, solver);
      const Clock::duration took = Clock::now() - start;
      total += took;
      longest = std::max(longest, took);
      ++moves;
      game.takeCell(index);
      game.endTurn();
    }
  }
  const auto us = [](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
  };
  std::printf("perfect level, time to choose a move: mean %.1f us, longest %.1f us (%lld moves)\n",
              us(total) / static_cast<double>(moves), us(longest), static_cast<long long>(moves));
}
