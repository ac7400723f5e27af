// The yardstick for --solve: a plain memoized search over positions, one
// deal at a time, written as one would first write it. It reads seeds from
// standard input and writes "SEED MARGIN" lines, as `pelsor --solve` does,
// so that bench/run can time both on the same seeds and compare the lines.

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <vector>

#include "model/board.h"
#include "model/game_state.h"
#include "model/random_source.h"

namespace {

using pelsor::GameState;

// Margins by position, a slot for every (cells with a number, marker,
// mover), stamped with the deal they were found for, so that a new deal
// needs no clearing.
struct Memo {
  std::vector<std::int16_t> margins = std::vector<std::int16_t>(1 << 21);
  std::vector<std::uint16_t> stamps = std::vector<std::uint16_t>(1 << 21);
  std::uint16_t deal = 0;
};

std::uint32_t key(std::uint32_t numbers, const GameState& game) {
  const pelsor::Position marker = game.marker();
  return numbers << 5 | static_cast<std::uint32_t>(marker.row * 4 + marker.column) << 1 |
         (game.mover() == pelsor::Player::Second ? 1U : 0U);
}

int margin(const GameState& game, std::uint32_t numbers, Memo& memo) {
  const std::uint32_t position = key(numbers, game);
  if (memo.stamps[position] == memo.deal) return memo.margins[position];
  int best = 0;
  bool any = false;
  const pelsor::Position marker = game.marker();
  const bool first = game.mover() == pelsor::Player::First;
  for (int index = 0; index < 4; ++index) {
    const pelsor::Position at =
        first ? pelsor::Position{marker.row, index} : pelsor::Position{index, marker.column};
    const std::int32_t number = game.board().cell(at);
    if (number < 1) continue;
    GameState next = game;
    next.takeCell(index);
    const int value = number - margin(next, numbers & ~(1U << (at.row * 4 + at.column)), memo);
    if (!any || value > best) best = value;
    any = true;
  }
  memo.stamps[position] = memo.deal;
  memo.margins[position] = static_cast<std::int16_t>(best);
  return best;
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  std::int64_t seed = 0;
  Memo memo;
  while (std::cin >> seed) {
    if (++memo.deal == 0) {  // the stamps wrapped: start them again
      std::fill(memo.stamps.begin(), memo.stamps.end(), 0);
      memo.deal = 1;
    }
    pelsor::RandomSource random(static_cast<std::int32_t>(seed));
    const GameState game(pelsor::dealBoard(random));
    const pelsor::Position marker = game.marker();
    const std::uint32_t numbers = 0xFFFFU & ~(1U << (marker.row * 4 + marker.column));
    std::cout << seed << ' ' << margin(game, numbers, memo) << '\n';
  }
}
