// The computer as a player: which number it takes, at one of the levels of
// a ladder from random to perfect play. Every level is deterministic: the
// levels that play by chance draw from a RandomSource seeded with the deal's
// seed, one draw or two a move, so the same seed and the same answers give
// the same game.

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/game_state.h"
#include "model/random_source.h"
#include "model/solver.h"

namespace pelsor {

enum class Level {
  Random,    // any number of its line, by chance
  Beginner,  // the greedy level's move or, one move in two by chance, the
             // random level's
  Greedy,    // the largest number of its line, blind to what follows; of
             // equal largest numbers, the first in the line (the solver's
             // rule of ties)
  Clever,    // the perfect level's move or, one move in six by chance, the
             // random level's
  Expert,    // the same, one move in twenty
  Perfect,   // a move of the best margin under best play, 0 and -1 included;
             // of equal margins a number, so that its games end whenever
             // the other player lets them
};

struct LevelEntry {
  Level level;
  std::string_view name;  // on the command line (--level) and the page
  // Its Elo rating from a round robin between the levels, the random level
  // at 0, as bench/run measures it (docs/figures.md), rounded to tens: the
  // help and the page show it beside the name.
  int rating;
};

// Every level, weakest first; each gives up fewer points against perfect
// play than the one before and beats it in most games (bench/run). The
// command line, its help, the page's choices, the benchmark and the fuzzer
// all take the levels from here.
inline constexpr std::array<LevelEntry, 6> kLevels{{
    {Level::Random, "random", 0},
    {Level::Beginner, "beginner", 150},
    {Level::Greedy, "greedy", 300},
    {Level::Clever, "clever", 370},
    {Level::Expert, "expert", 430},
    {Level::Perfect, "perfect", 470},
}};

// The level's name on the command line, and back.
std::string_view levelName(Level level);
std::optional<Level> levelNamed(std::string_view name);

class ComputerPlayer {
 public:
  // `seed` is the deal's: the chances of the levels that play by chance
  // come from it.
  ComputerPlayer(Level level, std::int32_t seed) : level_(level), chances_(seed) {}

  // The line index of the cell it names: a number, or for the levels that
  // play the perfect level's move also an empty cell (0) or the marker's
  // own (-1).
  // REQUIRES: the game is not over (the mover's line holds a number).
  int chooseIndex(const GameState& game, Solver& solver);

 private:
  Level level_;
  RandomSource chances_;
};

// A whole game between two computer players on the deal of `seed`, for
// measuring the levels against each other. Two players who both prefer to
// circle may never end it, so after `turn_limit` turns it is handed back
// unfinished (not isOver()).
GameState playComputers(std::int32_t seed, Level first, Level second, Solver& solver,
                        int turn_limit);

}  // namespace pelsor
