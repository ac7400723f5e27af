#include "model/game_state.h"

namespace pelsor {

Player opponent(Player player) { return player == Player::First ? Player::Second : Player::First; }

Position GameState::lineCell(int index) const {
  const Position marker = board_.marker();
  return mover_ == Player::First ? Position{marker.row, index} : Position{index, marker.column};
}

MatchList GameState::findMatches(std::int32_t number) const {
  MatchList matches;
  for (int index = 0; index < kBoardSize; ++index) {
    if (board_.cell(lineCell(index)) == number) matches.add(index);
  }
  return matches;
}

void GameState::takeCell(int index) {
  const Position target = lineCell(index);
  // Scores wrap around in 32 bits: a game of endless -1 takes never overflows.
  std::int32_t& score = scores_[slot(mover_)];
  score = static_cast<std::int32_t>(static_cast<std::uint32_t>(score) +
                                    static_cast<std::uint32_t>(board_.cell(target)));
  board_.setCell(target, EmptyCell);
  board_.setCell(board_.marker(), EmptyCell);
  board_.setMarker(target);
  board_.setCell(target, MarkerCell);
  mover_ = opponent(mover_);
}

bool GameState::isLineExhausted() const {
  const Position marker = board_.marker();
  for (int index = 0; index < kBoardSize; ++index) {
    const Position at = lineCell(index);
    if (at != marker && board_.cell(at) != EmptyCell) return false;
  }
  return true;
}

bool GameState::endTurn() {
  if (isLineExhausted()) over_ = true;
  return over_;
}

GameResult GameState::result() const {
  // Exact in 64 bits, so a wrapped 32-bit difference can never name the
  // wrong winner.
  const std::int64_t lead = std::int64_t{score(Player::First)} - score(Player::Second);
  if (lead > 0) return {Outcome::FirstWins, lead};
  if (lead < 0) return {Outcome::SecondWins, -lead};
  return {Outcome::Draw, 0};
}

}  // namespace pelsor
