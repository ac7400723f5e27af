// Games kept in an SQLite database file: the server's store. The file is
// in write-ahead-log mode with full synchronisation, so that a line is on
// the disk before appendLine() reports it stored and a crash loses no
// acknowledged move. Every call runs on the caller's thread and waits for
// the disk; the server calls it from its one event loop.

#pragma once

#include <memory>
#include <string>

#include "server/game_store.h"

struct sqlite3;

namespace pelsor::server {

class SqliteStore;

struct OpenedStore {
  std::unique_ptr<SqliteStore> store;  // nothing on failure
  std::string error;                   // why, for the operator
};

class SqliteStore : public GameStore {
 public:
  // Opens or creates the database at `path` and its tables.
  static OpenedStore open(const std::string& path);

  // Only open() can make one.
  class Key {
    friend class SqliteStore;
    Key() = default;
  };
  SqliteStore(Key, sqlite3* database) : database_(database) {}
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  StoreStatus createGame(std::string_view id, std::string_view options,
                         std::string_view first_secret_hash) override;
  StoreStatus setSecondSeat(std::string_view id, std::string_view second_secret_hash) override;
  StoreStatus appendLine(std::string_view id, std::uint64_t revision, std::size_t index,
                         std::string_view line) override;
  StoreStatus truncate(std::string_view id, std::uint64_t revision, std::size_t length) override;
  LoadedGame loadGame(std::string_view id) override;
  std::optional<std::size_t> removeIdleGames(std::chrono::seconds idle,
                                             std::size_t at_most) override;
  bool healthy() override;

 private:
  // Runs statements that return no rows; false on any failure.
  bool execute(const char* sql);

  sqlite3* database_;
};

}  // namespace pelsor::server
