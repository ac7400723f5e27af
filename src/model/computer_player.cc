#include "model/computer_player.h"

#include <array>

namespace pelsor {

namespace {

struct LevelEntry {
  Level level;
  std::string_view name;
};

constexpr std::array<LevelEntry, 3> kLevels{{
    {Level::Random, "random"},
    {Level::Greedy, "greedy"},
    {Level::Perfect, "perfect"},
}};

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
  if (level_ == Level::Perfect) return solver.solve(game).moves[0].index;

  // The cells of its line that hold a number, by number, then by line index.
  std::array<int, kBoardSize> takes{};
  std::size_t count = 0;
  int greediest = -1;
  std::int32_t largest = 0;
  for (int number = kLowestNumber; number <= kHighestNumber; ++number) {
    for (const int index : game.findMatches(number)) {
      takes[count++] = index;
      if (number >= largest) {
        // Among equal largest numbers, the first in the line.
        if (number > largest) greediest = index;
        largest = number;
      }
    }
  }
  if (level_ == Level::Greedy) return greediest;
  // A fraction below 1 times the count truncates to an index of the list.
  const auto pick = static_cast<std::size_t>(chances_.nextFraction() * static_cast<double>(count));
  return takes[pick];
}

}  // namespace pelsor
