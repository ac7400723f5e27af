// Where games are kept between moves and across restarts: the interface the
// hub stores through, so that a test runs it on memory and the server on a
// database. Every call says how it went as a value; a call that reports
// Failed has changed nothing that a later load would see, and lastError()
// says why in the engine's words, for the operator's log.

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
  // How many games the two seats have finished on this id before the one
  // in `lines` (each rematch starts the next with the seats swapped).
  std::uint64_t round = 0;

  friend bool operator==(const StoredGame&, const StoredGame&) = default;
};

// One line to store: appendLine()'s arguments, as a value that can wait in
// a queue.
struct LineAppend {
  std::string game;
  std::uint64_t revision = 0;
  std::size_t index = 0;
  std::string line;

  friend bool operator==(const LineAppend&, const LineAppend&) = default;
};

// An append's outcome, with the engine's reason where it Failed.
struct StoredLine {
  LineAppend append;
  StoreStatus status = StoreStatus::Failed;
  std::string error;
};

// Where lines wait to be stored off the caller's thread (StoreThread);
// each one's StoredLine comes back later, by a way of the queue's own.
class LineQueue {
 public:
  virtual ~LineQueue() = default;
  virtual void enqueue(LineAppend append) = 0;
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

  // Each append in turn as appendLine() would store it, an outcome each, in
  // order; a store may make them durable together, with one sync for all
  // (group commit). By default, one after the other.
  virtual std::vector<StoreStatus> appendLines(const std::vector<LineAppend>& appends) {
    std::vector<StoreStatus> outcomes;
    outcomes.reserve(appends.size());
    for (const LineAppend& append : appends) {
      outcomes.push_back(appendLine(append.game, append.revision, append.index, append.line));
    }
    return outcomes;
  }

  // Drops every line from `length` on (a take-back), only if the record is
  // still at `revision` (else Conflict); the record is then at revision + 1.
  virtual StoreStatus truncate(std::string_view id, std::uint64_t revision, std::size_t length) = 0;

  // The next game on the same id (a rematch), only if the record is still
  // at `revision` and both seats are taken (else Conflict): every line
  // dropped, the seats' secret hashes swapped (each player keeps a secret,
  // which now opens the other seat: who was second is now first), the
  // round counted; the record is then at revision + 1.
  virtual StoreStatus startNextGame(std::string_view id, std::uint64_t revision) = 0;

  virtual LoadedGame loadGame(std::string_view id) = 0;

  // Removes, with their lines, up to `at_most` games whose record has not
  // changed (no game made, seat taken, line stored, take-back or rematch) for
  // `idle` or longer: games left for good, which would otherwise keep the
  // storage growing. How many went, or nothing when the storage failed.
  virtual std::optional<std::size_t> removeIdleGames(std::chrono::seconds idle,
                                                     std::size_t at_most) = 0;

  // Whether a move could be stored durably now: the storage answers and
  // takes a write.
  virtual bool healthy() = 0;

  // Why the last call that reported Failed, or healthy() false, failed.
  virtual std::string lastError() = 0;
};

}  // namespace pelsor::server
