#include "server/sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace pelsor::server {
namespace {

// A lost lock waits this long for the other writer before failing.
constexpr int kBusyTimeoutMilliseconds = 5000;
// The log is copied into the database (a checkpoint) whenever a commit
// leaves it at this many pages or more: SQLite's default, said here so
// that the bound does not rest on how SQLite was built.
constexpr const char* kCheckpointPages = "PRAGMA wal_autocheckpoint = 1000";
// Once a checkpoint has emptied the log, the file is cut back to this size,
// so that a burst that grew it does not leave it large.
constexpr const char* kLogSizeLimit = "PRAGMA journal_size_limit = 4194304";
// healthy() probes a write at most this often while writes go through.
constexpr std::chrono::seconds kProbePeriod{1};

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS games (
  id TEXT PRIMARY KEY,
  options TEXT NOT NULL,
  first_secret_hash TEXT NOT NULL,
  second_secret_hash TEXT,
  revision INTEGER NOT NULL DEFAULT 0,
  touched_at INTEGER NOT NULL DEFAULT 0,
  round INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS lines (
  game TEXT NOT NULL REFERENCES games(id),
  line_index INTEGER NOT NULL,
  line TEXT NOT NULL,
  PRIMARY KEY (game, line_index)
) WITHOUT ROWID;
-- One row that healthy() writes, to know that a write still goes through.
CREATE TABLE IF NOT EXISTS health_probe (
  id INTEGER PRIMARY KEY,
  probes INTEGER NOT NULL
);
)sql";

// The time a record last changed, in seconds since 1970, as SQLite tells it.
#define PELSOR_SQLITE_NOW "CAST(strftime('%s', 'now') AS INTEGER)"

// Made after addColumns(), which an older database needs first.
constexpr const char* kTouchedIndex =
    "CREATE INDEX IF NOT EXISTS games_by_touched_at ON games (touched_at)";

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

Statement prepare(sqlite3* database, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  return Statement(statement);
}

bool bindText(sqlite3_stmt* statement, int slot, std::string_view text) {
  return sqlite3_bind_text64(statement, slot, text.data(), text.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8) == SQLITE_OK;
}

bool bindIndex(sqlite3_stmt* statement, int slot, std::size_t index) {
  return sqlite3_bind_int64(statement, slot, static_cast<sqlite3_int64>(index)) == SQLITE_OK;
}

std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int bytes = sqlite3_column_bytes(statement, column);
  return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(bytes));
}

// Whether the game exists: Ok, NotFound or Failed.
StoreStatus gameExists(sqlite3* database, std::string_view id) {
  const Statement query = prepare(database, "SELECT 1 FROM games WHERE id = ?1");
  if (!query || !bindText(query.get(), 1, id)) return StoreStatus::Failed;
  switch (sqlite3_step(query.get())) {
    case SQLITE_ROW:
      return StoreStatus::Ok;
    case SQLITE_DONE:
      return StoreStatus::NotFound;
    default:
      return StoreStatus::Failed;
  }
}

// Gives a database made before records had revisions, times or rounds
// their columns; a game from before the times counts from now.
bool addColumns(sqlite3* database) {
  for (const char* column : {"revision", "touched_at", "round"}) {
    const Statement query =
        prepare(database, "SELECT 1 FROM pragma_table_info('games') WHERE name = ?1");
    if (!query || !bindText(query.get(), 1, column)) return false;
    const int stepped = sqlite3_step(query.get());
    if (stepped == SQLITE_ROW) continue;
    if (stepped != SQLITE_DONE) return false;
    const std::string add =
        std::string("ALTER TABLE games ADD COLUMN ") + column + " INTEGER NOT NULL DEFAULT 0";
    if (sqlite3_exec(database, add.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  }
  return sqlite3_exec(database,
                      "UPDATE games SET touched_at = " PELSOR_SQLITE_NOW " WHERE touched_at = 0",
                      nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Within a transaction: whether the game exists and is at `revision`: Ok,
// NotFound, Conflict or Failed.
StoreStatus gameAt(sqlite3* database, std::string_view id, std::uint64_t revision) {
  const Statement query = prepare(database, "SELECT revision FROM games WHERE id = ?1");
  if (!query || !bindText(query.get(), 1, id)) return StoreStatus::Failed;
  switch (sqlite3_step(query.get())) {
    case SQLITE_ROW:
      return static_cast<std::uint64_t>(sqlite3_column_int64(query.get(), 0)) == revision
                 ? StoreStatus::Ok
                 : StoreStatus::Conflict;
    case SQLITE_DONE:
      return StoreStatus::NotFound;
    default:
      return StoreStatus::Failed;
  }
}

bool nextRevision(sqlite3* database, std::string_view id) {
  const Statement update =
      prepare(database, "UPDATE games SET revision = revision + 1, touched_at = " PELSOR_SQLITE_NOW
                        " WHERE id = ?1");
  return update && bindText(update.get(), 1, id) && sqlite3_step(update.get()) == SQLITE_DONE;
}

std::optional<SqliteStore::FileIdentity> identityOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return SqliteStore::FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                   static_cast<std::uint64_t>(status.st_ino)};
}

// What keeps `path` from taking writes as the file `identity`; empty if
// nothing does. `what` names the file for the operator.
std::string fileProblem(const std::string& path, const SqliteStore::FileIdentity& identity,
                        const std::string& what) {
  const std::optional<SqliteStore::FileIdentity> now = identityOf(path);
  if (!now) {
    return what + " " + path + " is gone (its folder removed, or the file unlinked): " +
           std::error_code(errno, std::generic_category()).message();
  }
  if (*now != identity) return what + " " + path + " is another file than the one opened";
  if (access(path.c_str(), W_OK) != 0) {
    return what + " " + path +
           " cannot be written: " + std::error_code(errno, std::generic_category()).message();
  }
  return {};
}

}  // namespace

// Rolls back a transaction left open by an early return. Statements run
// within it must be finalized before commit(): a statement still stepping
// keeps a snapshot of the log open, and a checkpoint cannot then empty the
// log, which grows without end.
class SqliteStore::Transaction {
 public:
  explicit Transaction(sqlite3* database) : database_(database) {
    begun_ = sqlite3_exec(database_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~Transaction() {
    if (begun_) sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool begun() const { return begun_; }
  bool commit() {
    if (sqlite3_exec(database_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    begun_ = false;
    return true;
  }

 private:
  sqlite3* database_;
  bool begun_ = false;
};

OpenedStore SqliteStore::open(const std::string& path) {
  sqlite3* database = nullptr;
  const int opened =
      sqlite3_open_v2(path.c_str(), &database,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (opened != SQLITE_OK) {
    std::string error = database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(opened);
    sqlite3_close(database);
    return {nullptr, error};
  }
  auto store = std::make_unique<SqliteStore>(Key{}, database, path);
  sqlite3_busy_timeout(database, kBusyTimeoutMilliseconds);
  // The pragma answers with the mode it leaves: a database that cannot
  // keep a log on a disk (in memory, say) stays in another, and would
  // lose what it acknowledged.
  std::string mode;
  {
    const Statement journal = prepare(database, "PRAGMA journal_mode = WAL");
    if (!journal || sqlite3_step(journal.get()) != SQLITE_ROW) {
      return {nullptr, sqlite3_errmsg(database)};
    }
    mode = columnText(journal.get(), 0);
  }
  if (mode != "wal") {
    return {nullptr,
            "the database cannot keep a write-ahead log on a disk (its journal mode stays " + mode +
                ")"};
  }
  if (!store->execute("PRAGMA synchronous = FULL") || !store->execute("PRAGMA foreign_keys = ON") ||
      !store->execute(kCheckpointPages) || !store->execute(kLogSizeLimit) ||
      !store->execute(kSchema) || !addColumns(database) || !store->execute(kTouchedIndex)) {
    return {nullptr, sqlite3_errmsg(database)};
  }
  const std::optional<FileIdentity> identity = identityOf(path);
  if (!identity) {
    return {nullptr, path + ": " + std::error_code(errno, std::generic_category()).message()};
  }
  store->identity_ = *identity;
  store->log_identity_ = identityOf(path + "-wal");
  return {std::move(store), {}};
}

SqliteStore::~SqliteStore() { sqlite3_close(database_); }

bool SqliteStore::execute(const char* sql) {
  if (sqlite3_exec(database_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  fail();
  return false;
}

StoreStatus SqliteStore::fail() {
  error_ = sqlite3_errmsg(database_);
  return StoreStatus::Failed;
}

bool SqliteStore::fileUsable() {
  std::string problem = fileProblem(path_, identity_, "the database file");
  if (problem.empty() && log_identity_) {
    problem = fileProblem(path_ + "-wal", *log_identity_, "the database's log");
  }
  if (problem.empty()) return true;
  error_ = std::move(problem);
  noteWrite(false);
  return false;
}

void SqliteStore::noteWrite(bool ok) {
  last_write_ = std::chrono::steady_clock::now();
  last_write_ok_ = ok;
}

StoreStatus SqliteStore::commit(Transaction& transaction) {
  if (!transaction.commit()) {
    fail();
    noteWrite(false);
    return StoreStatus::Failed;
  }
  // Committed into a file that the path no longer names is as good as
  // lost: the next start opens the path.
  if (!fileUsable()) return StoreStatus::Failed;
  noteWrite(true);
  return StoreStatus::Ok;
}

StoreStatus SqliteStore::write(const std::function<StoreStatus()>& change) {
  if (!fileUsable()) return StoreStatus::Failed;
  Transaction transaction(database_);
  // A failed write is remembered, so that healthy() does not answer from
  // an older one that went through.
  if (!transaction.begun()) {
    noteWrite(false);
    return fail();
  }
  const StoreStatus changed = change();
  if (changed == StoreStatus::Failed) noteWrite(false);
  if (changed != StoreStatus::Ok) return changed;
  return commit(transaction);
}

StoreStatus SqliteStore::writeAt(std::string_view id, std::uint64_t revision,
                                 const std::function<StoreStatus()>& change) {
  return write([&] {
    const StoreStatus at = gameAt(database_, id, revision);
    if (at == StoreStatus::Failed) return fail();
    if (at != StoreStatus::Ok) return at;
    return change();
  });
}

StoreStatus SqliteStore::createGame(std::string_view id, std::string_view options,
                                    std::string_view first_secret_hash) {
  return write([&] {
    const Statement insert =
        prepare(database_,
                "INSERT INTO games (id, options, first_secret_hash, touched_at) "
                "VALUES (?1, ?2, ?3, " PELSOR_SQLITE_NOW ")");
    if (!insert || !bindText(insert.get(), 1, id) || !bindText(insert.get(), 2, options) ||
        !bindText(insert.get(), 3, first_secret_hash)) {
      return fail();
    }
    const int stepped = sqlite3_step(insert.get());
    if ((stepped & 0xff) == SQLITE_CONSTRAINT) return StoreStatus::Conflict;
    if (stepped != SQLITE_DONE) return fail();
    return StoreStatus::Ok;
  });
}

StoreStatus SqliteStore::setSecondSeat(std::string_view id, std::string_view second_secret_hash) {
  return write([&] {
    const StoreStatus exists = gameExists(database_, id);
    if (exists == StoreStatus::Failed) return fail();
    if (exists != StoreStatus::Ok) return exists;
    const Statement update = prepare(
        database_, "UPDATE games SET second_secret_hash = ?2, touched_at = " PELSOR_SQLITE_NOW
                   " WHERE id = ?1 AND second_secret_hash IS NULL");
    if (!update || !bindText(update.get(), 1, id) ||
        !bindText(update.get(), 2, second_secret_hash) ||
        sqlite3_step(update.get()) != SQLITE_DONE) {
      return fail();
    }
    return sqlite3_changes(database_) == 1 ? StoreStatus::Ok : StoreStatus::Conflict;
  });
}

StoreStatus SqliteStore::appendWithin(const LineAppend& append) {
  const StoreStatus at = gameAt(database_, append.game, append.revision);
  if (at == StoreStatus::Failed) return fail();
  if (at != StoreStatus::Ok) return at;
  {
    const Statement count = prepare(database_, "SELECT count(*) FROM lines WHERE game = ?1");
    if (!count || !bindText(count.get(), 1, append.game) ||
        sqlite3_step(count.get()) != SQLITE_ROW) {
      return fail();
    }
    if (sqlite3_column_int64(count.get(), 0) != static_cast<sqlite3_int64>(append.index)) {
      return StoreStatus::Conflict;
    }
  }
  const Statement insert =
      prepare(database_, "INSERT INTO lines (game, line_index, line) VALUES (?1, ?2, ?3)");
  if (!insert || !bindText(insert.get(), 1, append.game) ||
      !bindIndex(insert.get(), 2, append.index) || !bindText(insert.get(), 3, append.line) ||
      sqlite3_step(insert.get()) != SQLITE_DONE || !nextRevision(database_, append.game)) {
    return fail();
  }
  return StoreStatus::Ok;
}

StoreStatus SqliteStore::appendLine(std::string_view id, std::uint64_t revision, std::size_t index,
                                    std::string_view line) {
  return appendLines({LineAppend{std::string(id), revision, index, std::string(line)}}).front();
}

std::vector<StoreStatus> SqliteStore::appendLines(const std::vector<LineAppend>& appends) {
  std::vector<StoreStatus> outcomes(appends.size(), StoreStatus::Failed);
  if (appends.empty()) return outcomes;
  // A line refused (an old revision, a taken index) leaves the others to
  // be stored; a failure rolls the whole batch back.
  const StoreStatus batch = write([&] {
    for (std::size_t at = 0; at < appends.size(); ++at) {
      outcomes[at] = appendWithin(appends[at]);
      if (outcomes[at] == StoreStatus::Failed) {
        std::fill(outcomes.begin(), outcomes.end(), StoreStatus::Failed);
        return StoreStatus::Failed;
      }
    }
    return StoreStatus::Ok;
  });
  // A commit that fails loses the lines it would have stored; a line that
  // was refused stays refused, for its reason holds whatever the commit did.
  if (batch != StoreStatus::Ok) {
    std::replace(outcomes.begin(), outcomes.end(), StoreStatus::Ok, StoreStatus::Failed);
  }
  return outcomes;
}

StoreStatus SqliteStore::truncate(std::string_view id, std::uint64_t revision, std::size_t length) {
  return writeAt(id, revision, [&] {
    const Statement remove =
        prepare(database_, "DELETE FROM lines WHERE game = ?1 AND line_index >= ?2");
    if (!remove || !bindText(remove.get(), 1, id) || !bindIndex(remove.get(), 2, length) ||
        sqlite3_step(remove.get()) != SQLITE_DONE || !nextRevision(database_, id)) {
      return fail();
    }
    return StoreStatus::Ok;
  });
}

StoreStatus SqliteStore::startNextGame(std::string_view id, std::uint64_t revision) {
  return writeAt(id, revision, [&] {
    // SQLite reads every right-hand side from the row as it was: the two
    // hashes change places in one statement.
    const Statement swap = prepare(database_,
                                   "UPDATE games SET first_secret_hash = second_secret_hash, "
                                   "second_secret_hash = first_secret_hash, round = round + 1 "
                                   "WHERE id = ?1 AND second_secret_hash IS NOT NULL");
    if (!swap || !bindText(swap.get(), 1, id) || sqlite3_step(swap.get()) != SQLITE_DONE) {
      return fail();
    }
    if (sqlite3_changes(database_) != 1) return StoreStatus::Conflict;
    const Statement remove = prepare(database_, "DELETE FROM lines WHERE game = ?1");
    if (!remove || !bindText(remove.get(), 1, id) || sqlite3_step(remove.get()) != SQLITE_DONE ||
        !nextRevision(database_, id)) {
      return fail();
    }
    return StoreStatus::Ok;
  });
}

LoadedGame SqliteStore::loadGame(std::string_view id) {
  // One read transaction, so that the game and its lines agree.
  if (!execute("BEGIN")) return {StoreStatus::Failed, {}};
  LoadedGame loaded = [&]() -> LoadedGame {
    const Statement game =
        prepare(database_,
                "SELECT options, first_secret_hash, second_secret_hash, revision, round FROM games "
                "WHERE id = ?1");
    if (!game || !bindText(game.get(), 1, id)) return {fail(), {}};
    const int stepped = sqlite3_step(game.get());
    if (stepped == SQLITE_DONE) return {StoreStatus::NotFound, {}};
    if (stepped != SQLITE_ROW) return {fail(), {}};
    StoredGame stored{
        std::string(id), columnText(game.get(), 0), columnText(game.get(), 1), std::nullopt, {}};
    if (sqlite3_column_type(game.get(), 2) != SQLITE_NULL) {
      stored.second_secret_hash = columnText(game.get(), 2);
    }
    stored.revision = static_cast<std::uint64_t>(sqlite3_column_int64(game.get(), 3));
    stored.round = static_cast<std::uint64_t>(sqlite3_column_int64(game.get(), 4));
    const Statement lines =
        prepare(database_, "SELECT line FROM lines WHERE game = ?1 ORDER BY line_index");
    if (!lines || !bindText(lines.get(), 1, id)) return {fail(), {}};
    int row = 0;
    while ((row = sqlite3_step(lines.get())) == SQLITE_ROW) {
      stored.lines.push_back(columnText(lines.get(), 0));
    }
    if (row != SQLITE_DONE) return {fail(), {}};
    return {StoreStatus::Ok, std::move(stored)};
  }();
  execute("COMMIT");
  return loaded;
}

bool SqliteStore::probeWrite() {
  return write([&] {
           const Statement probe = prepare(database_,
                                           "INSERT INTO health_probe (id, probes) VALUES (1, 1) "
                                           "ON CONFLICT (id) DO UPDATE SET probes = probes + 1");
           if (!probe || sqlite3_step(probe.get()) != SQLITE_DONE) return fail();
           return StoreStatus::Ok;
         }) == StoreStatus::Ok;
}

std::optional<std::size_t> SqliteStore::removeIdleGames(std::chrono::seconds idle,
                                                        std::size_t at_most) {
  const char* kIdle = "SELECT id FROM games WHERE touched_at <= " PELSOR_SQLITE_NOW
                      " - ?1 ORDER BY touched_at, id LIMIT ?2";
  const std::string remove_lines = std::string("DELETE FROM lines WHERE game IN (") + kIdle + ")";
  const std::string remove_games = std::string("DELETE FROM games WHERE id IN (") + kIdle + ")";
  std::size_t removed = 0;
  // Every statement is closed before the commit: one left open would hold
  // a read of the log, which no checkpoint could then empty.
  const StoreStatus removal = write([&] {
    const Statement lines = prepare(database_, remove_lines.c_str());
    const Statement games = prepare(database_, remove_games.c_str());
    for (sqlite3_stmt* statement : {lines.get(), games.get()}) {
      if (statement == nullptr || sqlite3_bind_int64(statement, 1, idle.count()) != SQLITE_OK ||
          !bindIndex(statement, 2, at_most) || sqlite3_step(statement) != SQLITE_DONE) {
        return fail();
      }
    }
    removed = static_cast<std::size_t>(sqlite3_changes(database_));
    return StoreStatus::Ok;
  });
  if (removal != StoreStatus::Ok) return std::nullopt;
  return removed;
}

bool SqliteStore::healthy() {
  if (!fileUsable()) return false;
  // A write that went through a moment ago answers for the next; one that
  // failed does not, so that health comes back as soon as writes do.
  if (last_write_ok_ && last_write_ &&
      std::chrono::steady_clock::now() - *last_write_ < kProbePeriod) {
    return true;
  }
  return probeWrite();
}

}  // namespace pelsor::server
