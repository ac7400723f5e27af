#include "console/seat.h"

namespace pelsor {

std::optional<std::int32_t> ComputerSeat::nameNumber(const GameState& game) {
  chosen_index_ = player_.chooseIndex(game, solver_);
  const Position marker = game.marker();
  return game.mover() == Player::First ? game.board().cell(marker.row, chosen_index_)
                                       : game.board().cell(chosen_index_, marker.column);
}

std::optional<std::int32_t> ComputerSeat::pickOrdinal(const MatchList& matches) {
  for (int position = 0; position < matches.size(); ++position) {
    if (matches[position] == chosen_index_) return position + 1;
  }
  return 1;  // not reached: the chosen cell is among the matches of its own number
}

}  // namespace pelsor
