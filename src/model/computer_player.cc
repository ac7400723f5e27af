#include "model/computer_player.h"

#include <array>

#include "model/board.h"

namespace pelsor {

namespace {

// How a level plays: its own move (the greedy or the perfect level's), and
// on a slip, which comes one move in `slip_one_in` by chance, a random number
// of its line instead (the random level's move). Graded by slips rather than
// by a search cut short: such a search is no weaker the shorter it is cut,
// since at any depth it misjudges the moves that take no number, while a
// share of slips grades the strength step by step (docs/figures.md).
struct Manner {
  bool perfect = false;
  int slip_one_in = 0;  // 0: never slips; 1: every move, with no draw for it
};

Manner mannerOf(Level level) {
  switch (level) {
    case Level::Random:
      return {false, 1};
    case Level::Beginner:
      return {false, 2};
    case Level::Greedy:
      return {false, 0};
    case Level::Clever:
      return {true, 6};
    case Level::Expert:
      return {true, 20};
    case Level::Perfect:
      return {true, 0};
  }
  return {true, 0};
}

}  // namespace

std::string_view levelName(Level level) {
  for (const LevelEntry& entry : kLevels) {
    if (entry.level == level) return entry.name;
  }
  return {};
}

std::optional<Level> levelNamed(std::string_view name) {
  for (const LevelEntry& entry : kLevels) {
    if (entry.name == name) return entry.level;
  }
  return std::nullopt;
}

int ComputerPlayer::chooseIndex(const GameState& game, Solver& solver) {
  const Manner manner = mannerOf(level_);
  // The random level draws once a move, as it always has, so that its games
  // stay as they were; a level that slips now and then draws for the slip
  // first.
  const bool slips = manner.slip_one_in == 1 ||
                     (manner.slip_one_in > 1 && chances_.nextFraction() * manner.slip_one_in < 1.0);
  if (manner.perfect && !slips) return solver.solve(game).moves[0].index;

  // The cells of its line that hold a number, by number, then by line index.
  std::array<int, kBoardSize> takes{};
  std::size_t count = 0;
  int greediest = -1;
  for (int number = kLowestNumber; number <= kHighestNumber; ++number) {
    const MatchList matches = game.findMatches(number);
    for (const int index : matches) takes[count++] = index;
    // The numbers rise, so the last found is the largest; its first match
    // is the first of them in the line.
    if (!matches.empty()) greediest = matches[0];
  }
  if (!slips) return greediest;
  // A fraction below 1 times the count truncates to an index of the list.
  const auto pick = static_cast<std::size_t>(chances_.nextFraction() * static_cast<double>(count));
  return takes[pick];
}

GameState playComputers(std::int32_t seed, Level first, Level second, Solver& solver,
                        int turn_limit) {
  RandomSource deal(seed);
  GameState game(dealBoard(deal));
  ComputerPlayer first_player(first, seed);
  ComputerPlayer second_player(second, seed);
  for (int turn = 0; !game.isOver() && turn < turn_limit; ++turn) {
    ComputerPlayer& mover = game.mover() == Player::First ? first_player : second_player;
    game.takeCell(mover.chooseIndex(game, solver));
    game.endTurn();
  }
  return game;
}

}  // namespace pelsor
