// Measures each level of the computer over every STRIDE-th deal (the first
// argument; 32 by default, 1024 deals, since a deal's whole game takes some
// milliseconds to solve), in both seats: the mean points it gives up
// against best play (its margin at the end against a perfect opponent,
// below the deal's value for its seat), and how often it beats, draws with
// and loses to a player who takes a random number of the line. Then a round
// robin between the levels, every pair on every deal measured in both seats:
// how each level does against the one below it, and each level's Elo
// rating, fitted to all the games (Bradley-Terry's maximum likelihood, a
// draw half a win) with the random level at 0, beside the rating kLevels
// shows. Also what best play from both sides gives: how often the first
// player wins, draws and loses; and how long the perfect level takes to
// choose a move, the first of a deal (which solves the deal) apart from the
// rest. The figures go in docs/figures.md.

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "model/computer_player.h"
#include "model/solver.h"

namespace {

using namespace pelsor;

constexpr std::int32_t kDeals = 32768;
constexpr int kTurnLimit = 1000;
constexpr std::int32_t kUnended = INT32_MIN;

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
  if (against_perfect) {
    game = seat == Player::First ? playComputers(seed, level, Level::Perfect, solver, kTurnLimit)
                                 : playComputers(seed, Level::Perfect, level, solver, kTurnLimit);
  } else {
    ComputerPlayer player(level, seed);
    while (!game.isOver()) {
      game.takeCell(game.mover() == seat ? player.chooseIndex(game, solver)
                                         : randomTake(game, chances));
      game.endTurn();
    }
  }
  // Two perfect players can circle for ever where every take loses; such a
  // game is cut off and counted apart.
  if (!game.isOver()) return kUnended;
  const std::int32_t margin = game.score(Player::First) - game.score(Player::Second);
  return seat == Player::First ? margin : -margin;
}

// One level's games against another, from the first's side.
struct Record {
  int wins = 0;
  int draws = 0;
  int losses = 0;
  int unended = 0;  // counted among the draws too

  int games() const { return wins + draws + losses; }
  double points() const { return wins + 0.5 * draws; }
};

constexpr std::size_t kLevelCount = kLevels.size();
using RoundRobin = std::array<std::array<Record, kLevelCount>, kLevelCount>;

// Elo ratings that fit the round robin best, the first level at 0: the
// strengths of Bradley-Terry's model by its minorisation-maximisation
// iteration, a draw counted as half a win and half a loss.
std::array<double, kLevelCount> eloRatings(const RoundRobin& games) {
  std::array<double, kLevelCount> strength{};
  strength.fill(1.0);
  constexpr int kIterations = 10000;
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    std::array<double, kLevelCount> next{};
    for (std::size_t a = 0; a < kLevelCount; ++a) {
      double points = 0;
      double weight = 0;
      for (std::size_t b = 0; b < kLevelCount; ++b) {
        if (a == b) continue;
        points += games[a][b].points();
        weight += games[a][b].games() / (strength[a] + strength[b]);
      }
      next[a] = points / weight;
    }
    for (std::size_t a = 0; a < kLevelCount; ++a) strength[a] = next[a] / next[0];
  }
  std::array<double, kLevelCount> ratings{};
  for (std::size_t a = 0; a < kLevelCount; ++a) ratings[a] = 400.0 * std::log10(strength[a]);
  return ratings;
}

// "st" for 1 and 21, "nd" for 2 and 32, "rd" for 3, "th" for 11 to 13 and
// the rest.
const char* ordinalSuffix(std::int32_t n) {
  if (n % 100 >= 11 && n % 100 <= 13) return "th";
  switch (n % 10) {
    case 1:
      return "st";
    case 2:
      return "nd";
    case 3:
      return "rd";
    default:
      return "th";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::int32_t stride = argc > 1 ? std::atoi(argv[1]) : 32;
  using Clock = std::chrono::steady_clock;
  const auto us = [](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
  };
  Solver solver;
  int deals = 0;
  int first_wins = 0;
  int draws = 0;
  struct Tally {
    double given_up = 0;
    int against_perfect = 0;
    int unended = 0;
    int wins = 0;
    int draws = 0;
    int losses = 0;
  };
  std::array<Tally, kLevels.size()> tallies{};
  RoundRobin round_robin{};
  std::mt19937 chances(12345);
  Clock::duration first_total{};
  Clock::duration first_longest{};
  Clock::duration total{};
  Clock::duration longest{};
  std::int64_t moves = 0;
  for (std::int32_t seed = 0; seed < kDeals; seed += stride) {
    ++deals;
    // The perfect level's first move solves the deal; the rest look up.
    {
      GameState game = dealt(seed);
      ComputerPlayer player(Level::Perfect, seed);
      Solver fresh;
      for (int turn = 0; !game.isOver() && turn < kTurnLimit; ++turn) {
        const Clock::time_point start = Clock::now();
        const int index = player.chooseIndex(game, fresh);
        const Clock::duration took = Clock::now() - start;
        if (turn == 0) {
          first_total += took;
          first_longest = std::max(first_longest, took);
        } else {
          total += took;
          longest = std::max(longest, took);
          ++moves;
        }
        game.takeCell(index);
        game.endTurn();
      }
    }
    const std::int32_t value = solver.solveDeal(dealt(seed).board());
    first_wins += value > 0;
    draws += value == 0;
    for (std::size_t at = 0; at < kLevels.size(); ++at) {
      const Level level = kLevels[at].level;
      Tally& tally = tallies[at];
      for (const Player seat : {Player::First, Player::Second}) {
        const std::int32_t seat_value = seat == Player::First ? value : -value;
        const std::int32_t against_perfect = play(seed, level, seat, true, solver, chances);
        if (against_perfect == kUnended) {
          ++tally.unended;
        } else {
          tally.given_up += seat_value - against_perfect;
          ++tally.against_perfect;
        }
        const std::int32_t against_chance = play(seed, level, seat, false, solver, chances);
        tally.wins += against_chance > 0;
        tally.draws += against_chance == 0;
        tally.losses += against_chance < 0;
      }
    }
    for (std::size_t a = 0; a < kLevelCount; ++a) {
      for (std::size_t b = 0; b < kLevelCount; ++b) {
        if (a == b) continue;
        const GameState game =
            playComputers(seed, kLevels[a].level, kLevels[b].level, solver, kTurnLimit);
        const std::int32_t margin = game.score(Player::First) - game.score(Player::Second);
        Record& first = round_robin[a][b];
        Record& second = round_robin[b][a];
        if (!game.isOver()) {
          ++first.draws, ++first.unended, ++second.draws, ++second.unended;
        } else if (margin > 0) {
          ++first.wins, ++second.losses;
        } else if (margin < 0) {
          ++first.losses, ++second.wins;
        } else {
          ++first.draws, ++second.draws;
        }
      }
    }
  }
  std::printf(
      "best play from both sides, over %d deals (every %d%s seed): first wins %.1f %%, "
      "draws %.1f %%, second wins %.1f %%\n",
      deals, stride, ordinalSuffix(stride), 100.0 * first_wins / deals, 100.0 * draws / deals,
      100.0 * (deals - first_wins - draws) / deals);
  std::printf("%-8s %28s %10s %10s %10s %10s\n", "level", "points given up (mean)", "unended",
              "beats", "draws", "loses");
  for (std::size_t at = 0; at < kLevels.size(); ++at) {
    const Tally& tally = tallies[at];
    const double games = 2.0 * deals;
    std::printf("%-8s %28.2f %10d %9.1f%% %9.1f%% %9.1f%%\n", std::string(kLevels[at].name).c_str(),
                tally.against_perfect > 0 ? tally.given_up / tally.against_perfect : 0.0,
                tally.unended, 100.0 * tally.wins / games, 100.0 * tally.draws / games,
                100.0 * tally.losses / games);
  }
  std::printf(
      "(points given up: against the perfect level, over the games that end; unended: "
      "games cut off after %d turns, where both circle; beats, draws, loses: against a "
      "player who takes a random number of its line)\n",
      kTurnLimit);
  const std::array<double, kLevelCount> ratings = eloRatings(round_robin);
  std::printf("%-8s %10s %10s %10s %10s %10s %10s\n", "level", "below it", "beats", "draws",
              "loses", "Elo", "shown");
  for (std::size_t at = 0; at < kLevelCount; ++at) {
    std::printf("%-8s", std::string(kLevels[at].name).c_str());
    if (at > 0) {
      const Record& record = round_robin[at][at - 1];
      const double games = record.games();
      std::printf(" %10s %9.1f%% %9.1f%% %9.1f%%", std::string(kLevels[at - 1].name).c_str(),
                  100.0 * record.wins / games, 100.0 * record.draws / games,
                  100.0 * record.losses / games);
    } else {
      std::printf(" %10s %10s %10s %10s", "", "", "", "");
    }
    std::printf(" %10.0f %10d\n", ratings[at], kLevels[at].rating);
  }
  int unended = 0;
  for (std::size_t a = 0; a < kLevelCount; ++a) {
    for (std::size_t b = a + 1; b < kLevelCount; ++b) unended += round_robin[a][b].unended;
  }
  std::printf(
      "(round robin: every pair of levels on every deal, in both seats, %d games; below it, "
      "beats, draws, loses: against the level below; Elo: fitted to the whole round robin, "
      "a draw half a win, random at 0; shown: the rating kLevels gives, rounded to tens; "
      "%d games cut off after %d turns counted as draws)\n",
      static_cast<int>(kLevelCount * (kLevelCount - 1)) * deals, unended, kTurnLimit);
  std::printf(
      "perfect level, time to choose a move: the first of a deal (it solves the deal) "
      "mean %.1f ms, longest %.1f ms (%d deals); the rest mean %.2f us, longest %.1f us "
      "(%lld moves)\n",
      us(first_total) / 1000.0 / deals, us(first_longest) / 1000.0, deals,
      us(total) / static_cast<double>(std::max<std::int64_t>(moves, 1)), us(longest),
      static_cast<long long>(moves));
}
