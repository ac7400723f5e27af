#include "model/computer_player.h"

#include <array>

namespace pelsor {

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
  for (int number = kLowestNumber; number <= kHighestNumber; ++number) {
    const MatchList matches = game.findMatches(number);
    for (const int index : matches) takes[count++] = index;
    // The numbers rise, so the last found is the largest; its first match
    // is the first of them in the line.
    if (!matches.empty()) greediest = matches[0];
  }
  if (level_ == Level::Greedy) return greediest;
  // A fraction below 1 times the count truncates to an index of the list.
  const auto pick = static_cast<std::size_t>(chances_.nextFraction() * static_cast<double>(count));
  return takes[pick];
}

}  // namespace pelsor
