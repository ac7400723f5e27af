// Where games are kept between moves and across restarts: the interface the
// hub stores through, so that a test runs it on memory and the server on a
// database. Every call says how it went as a value; a call that reports
// Failed has changed nothing that a later load would see.

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelsor::server {

enum class StoreStatus {
  Ok,
  NotFound,  // no game with that id
  Conflict,  // the id is taken, the second seat is set, or the index is stale
  Failed,    // the storage failed; nothing was stored
};

struct StoredGame {
  std::string id;
  std::string options;
  std::string first_secret_hash;
  std::optional<std::string> second_secret_hash;
  std::vector<std::string> lines;
  // How many times the lines have changed (each line stored, each
  // take-back). Two copies at one revision hold the same lines, however
  // they came to be, where lengths alone can agree after a take-back and
  // new moves.
  std::uint64_t revision = 0;

  friend bool operator==(const StoredGame&, const StoredGame&) = default;
};

struct LoadedGame {
  StoreStatus status = StoreStatus::Failed;
  StoredGame game;  // when Ok
};

class GameStore {
 public:
  virtual ~GameStore() = default;

  // A new game with no lines and no second seat; Conflict if `id` is taken.
  virtual StoreStatus createGame(std::string_view id, std::string_view options,
                                 std::string_view first_secret_hash) = 0;

  // Conflict when the second seat has its secret already.
  virtual StoreStatus setSecondSeat(std::string_view id, std::string_view second_secret_hash) = 0;

  // Stores `line` as the record's line `index`, only if the record is still
  // at `revision` and has exactly `index` lines (else Conflict): two answers
  // to one question cannot both be stored, and neither can an answer
  // checked against a copy that has changed since. Ok only once the line
  // is durable; the record is then at revision + 1.
  virtual StoreStatus appendLine(std::string_view id, std::uint64_t revision, std::size_t index,
                                 std::string_view line) = 0;

  // Drops every line from `length` on (a take-back), only if the record is
  // still at `revision` (else Conflict); the record is then at revision + 1.
  virtual StoreStatus truncate(std::string_view id, std::uint64_t revision, std::size_t length) = 0;

  virtual LoadedGame loadGame(std::string_view id) = 0;

  // Removes, with their lines, up to `at_most` games whose record has not
  // changed (no game made, seat taken, line stored or take-back) for
  // `idle` or longer: games left for good, which would otherwise keep the
  // storage growing. How many went, or nothing when the storage failed.
  virtual std::optional<std::size_t> removeIdleGames(std::chrono::seconds idle,
                                                     std::size_t at_most) = 0;

  // Whether the storage answers.
  virtual bool healthy() = 0;
};

}  // namespace pelsor::server
