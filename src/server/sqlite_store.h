// Games kept in an SQLite database file: the server's store. The file is
// in write-ahead-log mode with full synchronisation, so that a line is on
// the disk before appendLine() reports it stored and a crash loses no
// acknowledged move; appendLines() stores a batch in one transaction, with
// one sync for all of it.
//
// A file can stop taking writes while the server runs: its folder removed,
// the file unlinked or replaced, made read-only, the disk full. SQLite
// goes on writing into a file that no path names any more, so the store
// checks before and after every write that the path still names the file
// it opened and that the file and its log can be written; a write that
// fails that check reports Failed, and healthy() is false. healthy() also
// probes a write, which a full disk refuses (not more than once a second
// while writes go through: a write that went through answers for a second).
//
// The log is checkpointed into the database as it grows and cut back to a
// bounded size once a checkpoint has emptied it, so that it stays bounded
// however many moves are stored.
//
// Not thread-safe: one call at a time (the server's StoreThread holds a
// lock around each).

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  // Opens or creates the database at `path` and its tables; fails where the
  // database cannot keep a write-ahead log on a disk (":memory:").
  static OpenedStore open(const std::string& path);

  // Only open() can make one.
  class Key {
    friend class SqliteStore;
    Key() = default;
  };
  SqliteStore(Key, sqlite3* database, std::string path)
      : database_(database), path_(std::move(path)) {}
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  StoreStatus createGame(std::string_view id, std::string_view options,
                         std::string_view first_secret_hash) override;
  StoreStatus setSecondSeat(std::string_view id, std::string_view second_secret_hash) override;
  StoreStatus appendLine(std::string_view id, std::uint64_t revision, std::size_t index,
                         std::string_view line) override;
  std::vector<StoreStatus> appendLines(const std::vector<LineAppend>& appends) override;
  StoreStatus truncate(std::string_view id, std::uint64_t revision, std::size_t length) override;
  StoreStatus startNextGame(std::string_view id, std::uint64_t revision) override;
  LoadedGame loadGame(std::string_view id) override;
  std::optional<std::size_t> removeIdleGames(std::chrono::seconds idle,
                                             std::size_t at_most) override;
  bool healthy() override;
  std::string lastError() override { return error_; }

  // A file as the file system knows it, whatever path names it.
  struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
  };

 private:
  class Transaction;

  // Runs statements that return no rows; false on any failure.
  bool execute(const char* sql);
  // SQLite's reason for the last failure, kept for lastError(); Failed.
  StoreStatus fail();
  // Whether the path still names the file opened, and it and its log can
  // be written; if not, lastError() says what is wrong.
  bool fileUsable();
  // Commits `transaction`; Ok only once it is durable in the file the
  // path names.
  StoreStatus commit(Transaction& transaction);
  // Runs `change` in one write transaction on a usable file and commits it
  // if it answers Ok; any other answer rolls it back and is returned.
  StoreStatus write(const std::function<StoreStatus()>& change);
  // As write(), for a change to game `id` made at its `revision`: NotFound
  // or Conflict, with nothing changed, where the game is not there or has
  // moved on.
  StoreStatus writeAt(std::string_view id, std::uint64_t revision,
                      const std::function<StoreStatus()>& change);
  // Within a transaction: one line stored as appendLine() would.
  StoreStatus appendWithin(const LineAppend& append);
  // Writes the probe's row; whether the write went through.
  bool probeWrite();
  void noteWrite(bool ok);

  sqlite3* database_;
  std::string path_;
  FileIdentity identity_;
  // The log's, where it existed when opened.
  std::optional<FileIdentity> log_identity_;
  std::string error_;
  // When a write last ended, and whether it went through.
  std::optional<std::chrono::steady_clock::time_point> last_write_;
  bool last_write_ok_ = false;
};

}  // namespace pelsor::server
