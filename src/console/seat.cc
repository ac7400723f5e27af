#include "console/seat.h"

namespace pelsor {

std::optional<std::int32_t> ComputerSeat::nameNumber(const GameState& game) {
  chosen_index_ = player_.chooseIndex(game, solver_);
  const Position marker = game.marker();
  return game.mover() == Player::First ? game.board().cell(marker.row, chosen_index_)
                                       : game.board().cell(chosen_index_, marker.column);
}

std::optional<std::int32_t> ComputerSeat::pickOrdinal(const MatchList& matches) {
  // The chosen cell is among the matches of its own number.
  return matches.ordinalOf(chosen_index_);
}

}  // namespace pelsor
