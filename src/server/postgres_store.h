// Games kept in PostgreSQL: the store for several servers that share their
// games. Every call runs on the caller's thread and waits for the database,
// which commits (and, as PostgreSQL is set up by default, flushes its log)
// before a call reports Ok: an acknowledged move outlives any one server.
// Two servers answering the same question at once cannot both store their
// line: the record's primary key takes only one line at each index.
//
// A lost connection is opened again at the next call; until it opens,
// calls report Failed and healthy() is false.

#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "server/game_store.h"

struct pg_conn;
struct pg_result;

namespace pelsor::server {

class PostgresStore;

struct OpenedPostgresStore {
  std::unique_ptr<PostgresStore> store;  // nothing on failure
  std::string error;                     // why, for the operator
};

class PostgresStore : public GameStore {
 public:
  // Whether `database` names a PostgreSQL database (a postgresql:// or
  // postgres:// URI) rather than a file.
  static bool names(std::string_view database);

  // Connects to the database `uri` names and creates the tables if they
  // are missing.
  static OpenedPostgresStore open(const std::string& uri);

  // Only open() can make one.
  class Key {
    friend class PostgresStore;
    Key() = default;
  };
  PostgresStore(Key, std::string uri, pg_conn* connection)
      : uri_(std::move(uri)), connection_(connection) {}
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  StoreStatus createGame(std::string_view id, std::string_view options,
                         std::string_view first_secret_hash) override;
  StoreStatus setSecondSeat(std::string_view id, std::string_view second_secret_hash) override;
  StoreStatus appendLine(std::string_view id, std::uint64_t revision, std::size_t index,
                         std::string_view line) override;
  StoreStatus truncate(std::string_view id, std::uint64_t revision, std::size_t length) override;
  StoreStatus startNextGame(std::string_view id, std::uint64_t revision) override;
  LoadedGame loadGame(std::string_view id) override;
  std::optional<std::size_t> removeIdleGames(std::chrono::seconds idle,
                                             std::size_t at_most) override;
  bool healthy() override;
  std::string lastError() override;

 private:
  struct ClearResult {
    void operator()(pg_result* result) const;
  };
  using Result = std::unique_ptr<pg_result, ClearResult>;

  // The connection, opened again if it was lost; false while the database
  // cannot be reached.
  bool connected();
  // Runs `sql` with text parameters; nothing when the connection failed
  // before an answer came.
  Result run(const char* sql, std::initializer_list<std::string_view> parameters);
  // Whether the game exists: Ok, NotFound or Failed.
  StoreStatus gameExists(std::string_view id);
  // Begins a transaction holding the game's row, if the record is at
  // `revision`: Ok, or NotFound, Conflict or Failed with no transaction
  // left open.
  StoreStatus lockGame(std::string_view id, std::uint64_t revision);
  // Ends the transaction lockGame() began: committed where `ok`, Ok once
  // it is.
  StoreStatus commitOrRollBack(bool ok);
  // Within lockGame()'s transaction: the record one revision on.
  bool nextRevision(std::string_view id);

  std::string uri_;
  pg_conn* connection_;
};

}  // namespace pelsor::server
