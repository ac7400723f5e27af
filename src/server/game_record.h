// A game as the server keeps it: its options and every line answered at its
// questions, in order, the seed first. replayRecord() plays those lines
// through the console's own game, so that the server learns which question
// is open, whose answer it waits for and where each move began without a
// copy of the rules of its own.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/game_state.h"

namespace pelsor::server {

// A record stops growing here: replaying it stays cheap, and a game of
// endless refusals cannot fill the database.
inline constexpr std::size_t kMaxRecordLines = 4096;

enum class OpenQuestion { Seed, Move, Ordinal, Over };

// What the game waits for. `seat` means nothing once the game is over.
struct OpenState {
  OpenQuestion question = OpenQuestion::Seed;
  Player seat = Player::First;

  friend bool operator==(const OpenState&, const OpenState&) = default;
};

struct GameRecord {
  std::string options = "{}";
  std::vector<std::string> lines;
};

// Where a record leaves the game.
struct Replay {
  OpenState open;
  // For each seat (First's, then Second's), the record index of the first
  // line of every turn in which it took a cell, oldest first: taking back a
  // seat's last move cuts the record there.
  std::array<std::vector<std::size_t>, 2> move_starts;
  // Which seats' questions the last line answered with a number: a line
  // such as "5 3" may answer the mover's question and then the next one.
  std::array<bool, 2> last_line_answered_for{};
  std::array<std::int32_t, 2> scores{};
  GameResult result;  // once over
};

inline std::size_t seatIndex(Player seat) { return seat == Player::First ? 0 : 1; }

// Plays `lines` (each followed by a line end) as a game for two people
// without hints, its text thrown away, and reports where it stands when
// they run out.
Replay replayRecord(std::span<const std::string> lines);

}  // namespace pelsor::server
