// Who answers for one seat. A person types the answers, and the dialogue
// reads them from the input; the computer chooses them, and the dialogue
// shows them as if typed. The questions and what follows an answer are the
// same either way.

#pragma once

#include <cstdint>
#include <optional>

#include "model/computer_player.h"
#include "model/game_state.h"
#include "model/solver.h"

namespace pelsor {

class Seat {
 public:
  virtual ~Seat() = default;

  // The number to name at the mover's prompt; nothing where a person types
  // it.
  virtual std::optional<std::int32_t> nameNumber(const GameState& game) = 0;

  // The ordinal that picks, among `matches`, the cell meant by the number
  // just named; nothing where a person types it.
  virtual std::optional<std::int32_t> pickOrdinal(const MatchList& matches) = 0;

  // Whether a person answers: hints are for persons.
  virtual bool isPerson() const = 0;
};

class PersonSeat : public Seat {
 public:
  std::optional<std::int32_t> nameNumber(const GameState&) override { return std::nullopt; }
  std::optional<std::int32_t> pickOrdinal(const MatchList&) override { return std::nullopt; }
  bool isPerson() const override { return true; }
};

class ComputerSeat : public Seat {
 public:
  // `solver` must outlive the seat.
  ComputerSeat(ComputerPlayer player, Solver& solver) : player_(player), solver_(solver) {}

  // The number of the cell it chooses; the ordinal then names that cell.
  std::optional<std::int32_t> nameNumber(const GameState& game) override;
  std::optional<std::int32_t> pickOrdinal(const MatchList& matches) override;
  bool isPerson() const override { return false; }

 private:
  ComputerPlayer player_;
  Solver& solver_;
  int chosen_index_ = 0;
};

}  // namespace pelsor
