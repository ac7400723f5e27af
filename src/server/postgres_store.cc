/*
 * Stores games in two PostgreSQL tables over one blocking libpq connection: games holds a row per
 * game with its seat hashes, revision, round and last-change time in epoch seconds, and lines
 * holds its numbered lines. open connects and creates the schema; every statement then goes
 * through run, which first resets a broken connection and returns null while it stays down.
 * Changes that take a revision lock the game's row in a transaction with lockGame, check the
 * revision, make their change, bump the revision with nextRevision and end with commitOrRollBack.
 */
#include "server/postgres_store.h"

#include <libpq-fe.h>

#include <charconv>
#include <string>
#include <vector>

namespace pelsor::server {
namespace {

// Every statement is written so that running the whole script again on an existing database
// changes nothing.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS games (
  id TEXT PRIMARY KEY,
  options TEXT NOT NULL,
  first_secret_hash TEXT NOT NULL,
  second_secret_hash TEXT,
  revision BIGINT NOT NULL DEFAULT 0
);
-- A database made before records had revisions, times or rounds (a game
-- from before the times counts from when they were added).
ALTER TABLE games ADD COLUMN IF NOT EXISTS revision BIGINT NOT NULL DEFAULT 0;
ALTER TABLE games ADD COLUMN IF NOT EXISTS round BIGINT NOT NULL DEFAULT 0;
ALTER TABLE games ADD COLUMN IF NOT EXISTS touched_at BIGINT NOT NULL
  DEFAULT extract(epoch from now())::bigint;
CREATE INDEX IF NOT EXISTS games_by_touched_at ON games (touched_at);
CREATE TABLE IF NOT EXISTS lines (
  game TEXT NOT NULL REFERENCES games(id),
  line_index INTEGER NOT NULL,
  line TEXT NOT NULL,
  PRIMARY KEY (game, line_index)
);
)sql";

// PostgreSQL's code for a unique key already taken.
constexpr std::string_view kUniqueViolation = "23505";

bool succeeded(pg_result* result) {
  const ExecStatusType status = PQresultStatus(result);
  // COMMAND_OK for statements without rows, TUPLES_OK for those that return them.
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

bool isUniqueViolation(pg_result* result) {
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  // A result without an SQLSTATE field gives null, which is not a unique violation.
  return state != nullptr && std::string_view(state) == kUniqueViolation;
}

std::string fieldText(pg_result* result, int row, int column) {
  // Uses the reported length rather than scanning for a terminating zero.
  return std::string(PQgetvalue(result, row, column),
                     static_cast<std::size_t>(PQgetlength(result, row, column)));
}

// Creates the tables on a fresh connection; the error, or nothing.
std::string createSchema(pg_conn* connection) {
  // Two servers starting at once may both create the tables: the loser's
  // error is of no consequence once they exist, so it asks again.
  pg_result* result = PQexec(connection, kSchema);
  const bool ok = succeeded(result);
  std::string error = ok ? std::string() : PQresultErrorMessage(result);
  PQclear(result);
  // Retried only on a live connection; a broken one keeps the first error.
  if (!ok && PQstatus(connection) == CONNECTION_OK) {
    result = PQexec(connection, kSchema);
    if (succeeded(result)) error.clear();
    PQclear(result);
  }
  return error;
}

}  // namespace

void PostgresStore::ClearResult::operator()(pg_result* result) const { PQclear(result); }

bool PostgresStore::names(std::string_view database) {
  // Only these two scheme prefixes mark a database string as PostgreSQL.
  return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

OpenedPostgresStore PostgresStore::open(const std::string& uri) {
  pg_conn* connection = PQconnectdb(uri.c_str());
  // libpq returns null only when it cannot allocate the connection object.
  if (connection == nullptr) return {nullptr, "out of memory"};
  if (PQstatus(connection) != CONNECTION_OK) {
    std::string error = PQerrorMessage(connection);
    PQfinish(connection);
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return {nullptr, error};
  }
  // The server's notices ("relation already exists, skipping") are of no
  // use to an operator; errors come back with each result.
  PQsetNoticeProcessor(
      connection, [](void*, const char*) {}, nullptr);
  std::string error = createSchema(connection);
  if (!error.empty()) {
    PQfinish(connection);
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return {nullptr, error};
  }
  // The store owns the connection from here on and finishes it in its destructor.
  return {std::make_unique<PostgresStore>(Key{}, uri, connection), {}};
}

PostgresStore::~PostgresStore() { PQfinish(connection_); }

bool PostgresStore::connected() {
  if (PQstatus(connection_) == CONNECTION_OK) return true;
  // PQreset reconnects with the same parameters; the schema is run again on the new session, and a
  // failure in either leaves the store disconnected for this call.
  PQreset(connection_);
  return PQstatus(connection_) == CONNECTION_OK && createSchema(connection_).empty();
}

PostgresStore::Result PostgresStore::run(const char* sql,
                                         std::initializer_list<std::string_view> parameters) {
  if (!connected()) return nullptr;
  // Copied into strings because a string_view need not end in a zero byte, which libpq requires.
  std::vector<std::string> texts(parameters.begin(), parameters.end());
  std::vector<const char*> values;
  values.reserve(texts.size());
  for (const std::string& text : texts) values.push_back(text.c_str());
  // Every parameter goes as text with types left to the server, and results come back as text.
  Result result(PQexecParams(connection_, sql, static_cast<int>(values.size()), nullptr,
                             values.data(), nullptr, nullptr, 0));
  // A connection that broke mid-call is reset at the next one.
  if (PQstatus(connection_) != CONNECTION_OK) return nullptr;
  return result;
}

StoreStatus PostgresStore::gameExists(std::string_view id) {
  // Used by setSecondSeat to tell a missing game from a taken seat.
  const Result found = run("SELECT 1 FROM games WHERE id = $1", {id});
  if (!found || !succeeded(found.get())) return StoreStatus::Failed;
  // id is the primary key, so there is at most one row.
  return PQntuples(found.get()) == 1 ? StoreStatus::Ok : StoreStatus::NotFound;
}

StoreStatus PostgresStore::createGame(std::string_view id, std::string_view options,
                                      std::string_view first_secret_hash) {
  const Result inserted =
      run("INSERT INTO games (id, options, first_secret_hash) VALUES ($1, $2, $3)",
          {id, options, first_secret_hash});
  if (!inserted) return StoreStatus::Failed;
  if (succeeded(inserted.get())) return StoreStatus::Ok;
  // A taken id is reported as Conflict; every other error is Failed.
  return isUniqueViolation(inserted.get()) ? StoreStatus::Conflict : StoreStatus::Failed;
}

StoreStatus PostgresStore::setSecondSeat(std::string_view id, std::string_view second_secret_hash) {
  // One statement, so that two servers seating two devices at once seat one.
  const Result updated = run(
      "UPDATE games SET second_secret_hash = $2, touched_at = extract(epoch from now())::bigint "
      "WHERE id = $1 AND second_secret_hash IS NULL",
      {id, second_secret_hash});
  if (!updated || !succeeded(updated.get())) return StoreStatus::Failed;
  // PQcmdTuples gives the count of rows changed as text; "0" means either no game or the seat
  // already taken, which gameExists decides.
  if (std::string_view(PQcmdTuples(updated.get())) == "1") return StoreStatus::Ok;
  const StoreStatus exists = gameExists(id);
  // Failed and NotFound from the lookup pass through unchanged.
  return exists == StoreStatus::Ok ? StoreStatus::Conflict : exists;
}

StoreStatus PostgresStore::lockGame(std::string_view id, std::uint64_t revision) {
  // On Ok the transaction stays open with the row locked, and the caller must end it through
  // commitOrRollBack or a ROLLBACK.
  const Result begun = run("BEGIN", {});
  if (!begun || !succeeded(begun.get())) return StoreStatus::Failed;
  // FOR UPDATE makes another server's lock of the same game wait until this transaction ends.
  const Result locked = run("SELECT revision FROM games WHERE id = $1 FOR UPDATE", {id});
  StoreStatus status = StoreStatus::Failed;
  if (locked && succeeded(locked.get())) {
    if (PQntuples(locked.get()) != 1) {
      status = StoreStatus::NotFound;
    } else {
      // Compared as text: a stored revision 7 reads back as "7", which equals to_string(7).
      status = fieldText(locked.get(), 0, 0) == std::to_string(revision) ? StoreStatus::Ok
                                                                         : StoreStatus::Conflict;
    }
  }
  // Any status but Ok ends the transaction here, so callers just return it.
  if (status != StoreStatus::Ok) run("ROLLBACK", {});
  return status;
}

StoreStatus PostgresStore::commitOrRollBack(bool ok) {
  if (!ok) {
    run("ROLLBACK", {});
    return StoreStatus::Failed;
  }
  const Result committed = run("COMMIT", {});
  return committed && succeeded(committed.get()) ? StoreStatus::Ok : StoreStatus::Failed;
}

StoreStatus PostgresStore::appendLine(std::string_view id, std::uint64_t revision,
                                      std::size_t index, std::string_view line) {
  // The game's row is locked first, so that appends and take-backs of one
  // game, from any server, follow one another; each statement after the
  // lock sees every line committed before it. Where two servers both count
  // `index` lines all the same, the primary key lets one of them in.
  const StoreStatus locked = lockGame(id, revision);
  if (locked != StoreStatus::Ok) return locked;
  // Inserts only when the game has exactly `index` lines: index 3 with 3 lines stored adds
  // line_index 3, while with 4 lines stored nothing is inserted.
  const Result inserted =
      run("INSERT INTO lines (game, line_index, line) SELECT $1, $2::integer, $3 "
          "WHERE (SELECT count(*) FROM lines WHERE game = $1) = $2::integer",
          {id, std::to_string(index), line});
  // Null means the connection broke; the next call resets it, and the open transaction ends with
  // that session.
  if (!inserted) return StoreStatus::Failed;
  if (!succeeded(inserted.get())) {
    // A failed statement aborts the transaction, so it is rolled back before returning.
    run("ROLLBACK", {});
    return isUniqueViolation(inserted.get()) ? StoreStatus::Conflict : StoreStatus::Failed;
  }
  // No row inserted means the count had moved on: Conflict.
  if (std::string_view(PQcmdTuples(inserted.get())) != "1") {
    run("ROLLBACK", {});
    return StoreStatus::Conflict;
  }
  // Commits only if the revision bump succeeded, so a line never lands without its new revision.
  return commitOrRollBack(nextRevision(id));
}

StoreStatus PostgresStore::truncate(std::string_view id, std::uint64_t revision,
                                    std::size_t length) {
  const StoreStatus locked = lockGame(id, revision);
  if (locked != StoreStatus::Ok) return locked;
  // Removes every line from `length` on: length 2 keeps indexes 0 and 1.
  const Result removed = run("DELETE FROM lines WHERE game = $1 AND line_index >= $2::integer",
                             {id, std::to_string(length)});
  // The revision advances even when no line was removed.
  return commitOrRollBack(removed && succeeded(removed.get()) && nextRevision(id));
}

StoreStatus PostgresStore::startNextGame(std::string_view id, std::uint64_t revision) {
  const StoreStatus locked = lockGame(id, revision);
  if (locked != StoreStatus::Ok) return locked;
  // Every right-hand side reads the row as it was: the hashes change places.
  const Result swapped =
      run("UPDATE games SET first_secret_hash = second_secret_hash, "
          "second_secret_hash = first_secret_hash, round = round + 1 "
          "WHERE id = $1 AND second_secret_hash IS NOT NULL",
          {id});
  if (!swapped) return StoreStatus::Failed;
  // The statement failed inside the open transaction, so it is rolled back and reported as Failed.
  if (!succeeded(swapped.get())) return commitOrRollBack(false);
  if (std::string_view(PQcmdTuples(swapped.get())) != "1") {
    run("ROLLBACK", {});
    return StoreStatus::Conflict;
  }
  // The new round starts with no lines, inside the same transaction as the swap.
  const Result removed = run("DELETE FROM lines WHERE game = $1", {id});
  return commitOrRollBack(removed && succeeded(removed.get()) && nextRevision(id));
}

bool PostgresStore::nextRevision(std::string_view id) {
  // Also refreshes touched_at, which removeIdleGames reads.
  const Result counted = run(
      "UPDATE games SET revision = revision + 1, touched_at = extract(epoch from now())::bigint "
      "WHERE id = $1",
      {id});
  return counted && succeeded(counted.get());
}

LoadedGame PostgresStore::loadGame(std::string_view id) {
  // One statement reads the game and its lines from one snapshot, so that
  // they agree.
  const Result rows = run(
      "SELECT g.options, g.first_secret_hash, g.second_secret_hash, g.revision, g.round, l.line "
      "FROM games g LEFT JOIN lines l ON l.game = g.id WHERE g.id = $1 ORDER BY l.line_index",
      {id});
  if (!rows || !succeeded(rows.get())) return {StoreStatus::Failed, {}};
  const int count = PQntuples(rows.get());
  // Even a game without lines yields one row, so no rows means no game.
  if (count == 0) return {StoreStatus::NotFound, {}};
  StoredGame stored{
      std::string(id), fieldText(rows.get(), 0, 0), fieldText(rows.get(), 0, 1), std::nullopt, {}};
  if (PQgetisnull(rows.get(), 0, 2) == 0) stored.second_secret_hash = fieldText(rows.get(), 0, 2);
  const std::string revision = fieldText(rows.get(), 0, 3);
  // Decimal text parsed in place; text that does not parse leaves the field unchanged.
  std::from_chars(revision.data(), revision.data() + revision.size(), stored.revision);
  const std::string round = fieldText(rows.get(), 0, 4);
  std::from_chars(round.data(), round.data() + round.size(), stored.round);
  for (int row = 0; row < count; ++row) {
    // Skips the null line of a game that has no lines.
    if (PQgetisnull(rows.get(), row, 5) == 0) stored.lines.push_back(fieldText(rows.get(), row, 5));
  }
  return {StoreStatus::Ok, std::move(stored)};
}

std::optional<std::size_t> PostgresStore::removeIdleGames(std::chrono::seconds idle,
                                                          std::size_t at_most) {
  // One statement: the games chosen, their lines and themselves removed
  // together, whichever server sweeps.
  const Result removed =
      run("WITH idle AS (SELECT id FROM games "
          "WHERE touched_at <= extract(epoch from now())::bigint - $1::bigint LIMIT $2::bigint), "
          "gone_lines AS (DELETE FROM lines WHERE game IN (SELECT id FROM idle)) "
          "DELETE FROM games WHERE id IN (SELECT id FROM idle)",
          {std::to_string(idle.count()), std::to_string(at_most)});
  if (!removed || !succeeded(removed.get())) return std::nullopt;
  std::size_t count = 0;
  const std::string_view tuples = PQcmdTuples(removed.get());
  // The command tag counts deleted games only, not their lines; a tag that does not parse leaves
  // the count at 0.
  std::from_chars(tuples.data(), tuples.data() + tuples.size(), count);
  return count;
}

bool PostgresStore::healthy() {
  // A real query, so that a broken connection is reset through run and reported unhealthy only if
  // it stays down.
  const Result answered = run("SELECT 1", {});
  return answered && succeeded(answered.get());
}

std::string PostgresStore::lastError() {
  // libpq keeps the connection's latest error, a failed statement's included.
  std::string error = PQerrorMessage(connection_);
  while (!error.empty() && error.back() == '\n') error.pop_back();
  return error;
}

}  // namespace pelsor::server
