// The store's contract, run on every store: the same tests for the memory
// fake, for SQLite and for PostgreSQL (a server of the test's own); then
// what only a shared database must survive: servers racing for one
// question, and the database restarted under them.

#include "server/game_store.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/file_faults.h"
#include "server/memory_store.h"
#include "server/postgres_cluster.h"
#include "server/postgres_store.h"
#include "server/sqlite_store.h"

namespace pelsor::server {
namespace {

const std::string kGame = "0123456789abcdef0123456789abcdef";
const std::string kOther = "fedcba9876543210fedcba9876543210";

// Makes stores of one kind; a store made again after the first is gone
// sees what the first stored, where the kind keeps anything.
class StoreMaker {
 public:
  virtual ~StoreMaker() = default;
  virtual std::unique_ptr<GameStore> make() = 0;
  virtual bool keepsAcrossReopen() const = 0;
  // Why this kind cannot be tested on this machine; empty where it can.
  virtual std::string unavailable() const { return {}; }
};

class MemoryMaker : public StoreMaker {
 public:
  std::unique_ptr<GameStore> make() override { return std::make_unique<MemoryStore>(); }
  bool keepsAcrossReopen() const override { return false; }
};

class SqliteMaker : public StoreMaker {
 public:
  SqliteMaker() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    directory_ = std::filesystem::path(PELSOR_SCRATCH_DIR) / name;
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  ~SqliteMaker() override { std::filesystem::remove_all(directory_); }
  std::unique_ptr<GameStore> make() override {
    OpenedStore opened = SqliteStore::open((directory_ / "games.sqlite3").string());
    EXPECT_TRUE(opened.store) << opened.error;
    return std::move(opened.store);
  }
  bool keepsAcrossReopen() const override { return true; }

 private:
  std::filesystem::path directory_;
};

class PostgresMaker : public StoreMaker {
 public:
  std::unique_ptr<GameStore> make() override {
    if (!cluster_) cluster_ = std::make_unique<testing::PostgresCluster>();
    EXPECT_TRUE(cluster_->running()) << cluster_->error();
    OpenedPostgresStore opened = PostgresStore::open(cluster_->uri());
    EXPECT_TRUE(opened.store) << opened.error;
    return std::move(opened.store);
  }
  bool keepsAcrossReopen() const override { return true; }
  std::string unavailable() const override {
    return testing::PostgresCluster::programs()
               ? std::string()
               : "PostgreSQL is not installed (Debian: postgresql)";
  }

 private:
  std::unique_ptr<testing::PostgresCluster> cluster_;
};

struct StoreKind {
  const char* name;
  std::function<std::unique_ptr<StoreMaker>()> maker;
};

void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

class ServerStoreTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    maker_ = GetParam().maker();
    if (const std::string why = maker_->unavailable(); !why.empty()) GTEST_SKIP() << why;
    store_ = maker_->make();
    ASSERT_TRUE(store_);
  }

  std::unique_ptr<StoreMaker> maker_;
  std::unique_ptr<GameStore> store_;
};

TEST_P(ServerStoreTest, CreatesAndLoadsAGame) {
  EXPECT_TRUE(store_->healthy());
  EXPECT_EQ(store_->loadGame(kGame).status, StoreStatus::NotFound);
  ASSERT_EQ(store_->createGame(kGame, "{}", "hash1"), StoreStatus::Ok);
  EXPECT_EQ(store_->createGame(kGame, "{}", "other"), StoreStatus::Conflict);
  const LoadedGame loaded = store_->loadGame(kGame);
  ASSERT_EQ(loaded.status, StoreStatus::Ok);
  EXPECT_EQ(loaded.game, (StoredGame{kGame, "{}", "hash1", std::nullopt, {}}));
  EXPECT_EQ(store_->loadGame(kOther).status, StoreStatus::NotFound);
}

TEST_P(ServerStoreTest, SetsTheSecondSeatOnce) {
  ASSERT_EQ(store_->createGame(kGame, "{}", "hash1"), StoreStatus::Ok);
  EXPECT_EQ(store_->setSecondSeat(kOther, "hash2"), StoreStatus::NotFound);
  EXPECT_EQ(store_->setSecondSeat(kGame, "hash2"), StoreStatus::Ok);
  EXPECT_EQ(store_->setSecondSeat(kGame, "hash3"), StoreStatus::Conflict);
  EXPECT_EQ(store_->loadGame(kGame).game.second_secret_hash, "hash2");
}

TEST_P(ServerStoreTest, AppendsOnlyAtTheRecordsLengthAndRevision) {
  ASSERT_EQ(store_->createGame(kGame, "{}", "hash1"), StoreStatus::Ok);
  ASSERT_EQ(store_->createGame(kOther, "{}", "hash1"), StoreStatus::Ok);
  struct Case {
    std::string game;
    std::uint64_t revision;
    std::size_t index;
    std::string line;
    StoreStatus expected;
  };
  const Case cases[] = {
      {kGame, 0, 1, "early", StoreStatus::Conflict},
      {kGame, 1, 0, "ahead of the record", StoreStatus::Conflict},
      {kGame, 0, 0, "7", StoreStatus::Ok},
      {kGame, 0, 0, "stale", StoreStatus::Conflict},
      {kGame, 0, 1, "stale revision", StoreStatus::Conflict},
      {kGame, 1, 1, "", StoreStatus::Ok},
      {kGame, 2, 2, "ab c \xe3\x81\x82", StoreStatus::Ok},
      {kGame, 3, 2, "stale again", StoreStatus::Conflict},
      {kOther, 0, 0, "own record", StoreStatus::Ok},
      {"00000000000000000000000000000000", 0, 0, "x", StoreStatus::NotFound},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(store_->appendLine(test.game, test.revision, test.index, test.line), test.expected)
        << test.line;
  }
  const LoadedGame loaded = store_->loadGame(kGame);
  EXPECT_EQ(loaded.game.lines, (std::vector<std::string>{"7", "", "ab c \xe3\x81\x82"}));
  EXPECT_EQ(loaded.game.revision, 3u);
  EXPECT_EQ(store_->loadGame(kOther).game.lines, std::vector<std::string>{"own record"});
}

TEST_P(ServerStoreTest, TruncatesForATakeBack) {
  ASSERT_EQ(store_->createGame(kGame, "{}", "hash1"), StoreStatus::Ok);
  for (std::size_t i = 0; i < 5; ++i) {
    ASSERT_EQ(store_->appendLine(kGame, i, i, std::to_string(i)), StoreStatus::Ok);
  }
  EXPECT_EQ(store_->truncate(kGame, 4, 2), StoreStatus::Conflict);
  EXPECT_EQ(store_->loadGame(kGame).game.lines.size(), 5u);
  EXPECT_EQ(store_->truncate(kGame, 5, 2), StoreStatus::Ok);
  const LoadedGame cut = store_->loadGame(kGame);
  EXPECT_EQ(cut.game.lines, (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(cut.game.revision, 6u);
  EXPECT_EQ(store_->appendLine(kGame, 6, 4, "old index"), StoreStatus::Conflict);
  EXPECT_EQ(store_->appendLine(kGame, 6, 2, "again"), StoreStatus::Ok);
  EXPECT_EQ(store_->loadGame(kGame).game.lines, (std::vector<std::string>{"0", "1", "again"}));
  EXPECT_EQ(store_->truncate(kOther, 0, 0), StoreStatus::NotFound);
}

// A take-back and new moves bring the record back to the same length with
// other lines: an answer checked against the copy from before them, at
// what is again the record's length, is not stored.
TEST_P(ServerStoreTest, RefusesALineCheckedAgainstACopyFromBeforeATakeBack) {
  ASSERT_EQ(store_->createGame(kGame, "{}", "hash1"), StoreStatus::Ok);
  ASSERT_EQ(store_->appendLine(kGame, 0, 0, "1"), StoreStatus::Ok);
  ASSERT_EQ(store_->appendLine(kGame, 1, 1, "5"), StoreStatus::Ok);
  ASSERT_EQ(store_->appendLine(kGame, 2, 2, "3"), StoreStatus::Ok);
  const StoredGame copy = store_->loadGame(kGame).game;
  ASSERT_EQ(store_->truncate(kGame, 3, 1), StoreStatus::Ok);
  ASSERT_EQ(store_->appendLine(kGame, 4, 1, "7"), StoreStatus::Ok);
  ASSERT_EQ(store_->appendLine(kGame, 5, 2, "2"), StoreStatus::Ok);
  EXPECT_EQ(store_->appendLine(kGame, copy.revision, copy.lines.size(), "4"),
            StoreStatus::Conflict);
  EXPECT_EQ(store_->truncate(kGame, copy.revision, 1), StoreStatus::Conflict);
  EXPECT_EQ(store_->loadGame(kGame).game.lines, (std::vector<std::string>{"1", "7", "2"}));
}

// A batch stores each append as it would alone, in order: a later append
// sees the earlier ones, and one refused leaves the others stored.
// A rematch: the same id, no lines, the seats' secrets swapped, the round
// counted; only from the revision the caller saw, and once both seats are
// taken.
TEST_P(ServerStoreTest, StartsTheNextGameWithTheSeatsSwapped) {
  ASSERT_EQ(store_->createGame(kGame, "{}", "hash1"), StoreStatus::Ok);
  ASSERT_EQ(store_->appendLine(kGame, 0, 0, "1"), StoreStatus::Ok);
  ASSERT_EQ(store_->appendLine(kGame, 1, 1, "5"), StoreStatus::Ok);
  EXPECT_EQ(store_->startNextGame(kGame, 2), StoreStatus::Conflict) << "no second seat yet";
  ASSERT_EQ(store_->setSecondSeat(kGame, "hash2"), StoreStatus::Ok);
  EXPECT_EQ(store_->startNextGame(kGame, 1), StoreStatus::Conflict) << "a stale revision";
  EXPECT_EQ(store_->startNextGame(kOther, 0), StoreStatus::NotFound);
  EXPECT_EQ(store_->loadGame(kGame).game,
            (StoredGame{kGame, "{}", "hash1", "hash2", {"1", "5"}, 2, 0}));
  ASSERT_EQ(store_->startNextGame(kGame, 2), StoreStatus::Ok);
  EXPECT_EQ(store_->loadGame(kGame).game, (StoredGame{kGame, "{}", "hash2", "hash1", {}, 3, 1}));
  EXPECT_EQ(store_->appendLine(kGame, 2, 0, "checked before"), StoreStatus::Conflict);
  ASSERT_EQ(store_->appendLine(kGame, 3, 0, "9"), StoreStatus::Ok);
  ASSERT_EQ(store_->startNextGame(kGame, 4), StoreStatus::Ok);
  EXPECT_EQ(store_->loadGame(kGame).game, (StoredGame{kGame, "{}", "hash1", "hash2", {}, 5, 2}));
}

TEST_P(ServerStoreTest, AppendsABatchAsEachAppendAlone) {
  ASSERT_EQ(store_->createGame(kGame, "{}", "hash1"), StoreStatus::Ok);
  ASSERT_EQ(store_->createGame(kOther, "{}", "hash1"), StoreStatus::Ok);
  const std::vector<LineAppend> batch{
      {kGame, 0, 0, "1"},
      {kOther, 0, 0, "own"},
      {kGame, 1, 1, "after the first"},
      {kGame, 1, 1, "stale revision"},
      {kOther, 1, 5, "ahead"},
      {"00000000000000000000000000000000", 0, 0, "no game"},
      {kGame, 2, 2, "last"},
  };
  EXPECT_EQ(store_->appendLines(batch),
            (std::vector<StoreStatus>{StoreStatus::Ok, StoreStatus::Ok, StoreStatus::Ok,
                                      StoreStatus::Conflict, StoreStatus::Conflict,
                                      StoreStatus::NotFound, StoreStatus::Ok}));
  EXPECT_EQ(store_->loadGame(kGame).game.lines,
            (std::vector<std::string>{"1", "after the first", "last"}));
  EXPECT_EQ(store_->loadGame(kOther).game.revision, 1u);
  EXPECT_TRUE(store_->appendLines({}).empty());
}

TEST_P(ServerStoreTest, RemovesOnlyGamesIdleForTheTimeAsked) {
  ASSERT_EQ(store_->createGame(kGame, "{}", "hash1"), StoreStatus::Ok);
  ASSERT_EQ(store_->appendLine(kGame, 0, 0, "1"), StoreStatus::Ok);
  const std::string other = "1123456789abcdef0123456789abcdef";
  ASSERT_EQ(store_->createGame(other, "{}", "hash1"), StoreStatus::Ok);
  // Nothing has waited an hour.
  EXPECT_EQ(store_->removeIdleGames(std::chrono::hours(1), 10), std::optional<std::size_t>(0));
  EXPECT_EQ(store_->loadGame(kGame).status, StoreStatus::Ok);
  // Everything changed before an hour from now: a batch of one, then the
  // rest, each game with its lines.
  EXPECT_EQ(store_->removeIdleGames(-std::chrono::hours(1), 1), std::optional<std::size_t>(1));
  EXPECT_EQ(store_->removeIdleGames(-std::chrono::hours(1), 10), std::optional<std::size_t>(1));
  EXPECT_EQ(store_->loadGame(kGame).status, StoreStatus::NotFound);
  EXPECT_EQ(store_->loadGame(other).status, StoreStatus::NotFound);
  // The id is free again, and its record starts empty.
  ASSERT_EQ(store_->createGame(kGame, "{}", "hash1"), StoreStatus::Ok);
  EXPECT_TRUE(store_->loadGame(kGame).game.lines.empty());
}

TEST_P(ServerStoreTest, KeepsEveryAppendedLineAcrossAReopen) {
  if (!maker_->keepsAcrossReopen()) GTEST_SKIP() << GetParam().name << " keeps nothing";
  ASSERT_EQ(store_->createGame(kGame, "{}", "hash1"), StoreStatus::Ok);
  ASSERT_EQ(store_->setSecondSeat(kGame, "hash2"), StoreStatus::Ok);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < 50; ++i) {
    lines.push_back("line " + std::to_string(i));
    ASSERT_EQ(store_->appendLine(kGame, i, i, lines.back()), StoreStatus::Ok);
  }
  store_.reset();
  const std::unique_ptr<GameStore> reopened = maker_->make();
  const LoadedGame loaded = reopened->loadGame(kGame);
  ASSERT_EQ(loaded.status, StoreStatus::Ok);
  EXPECT_EQ(loaded.game, (StoredGame{kGame, "{}", "hash1", "hash2", lines, 50}));
}

INSTANTIATE_TEST_SUITE_P(
    Stores, ServerStoreTest,
    ::testing::Values(StoreKind{"Memory", [] { return std::make_unique<MemoryMaker>(); }},
                      StoreKind{"Sqlite", [] { return std::make_unique<SqliteMaker>(); }},
                      StoreKind{"Postgres", [] { return std::make_unique<PostgresMaker>(); }}),
    [](const ::testing::TestParamInfo<StoreKind>& kind) { return std::string(kind.param.name); });

// The line a racing server stores at `index`. (Written out rather than
// as "a" + std::to_string(index): GCC 12 warns of an overlap that cannot
// happen in that sum, in optimised builds.)
std::string lineOf(std::string_view server, std::size_t index) {
  std::string line(server);
  line += std::to_string(index);
  return line;
}

// Two servers, each with its own connection, answering the same questions
// of one game at the same moment: every line is stored once, at the index
// its server asked for, and the record has no gap.
TEST(ServerPostgresStoreTest, ServersRacingForOneQuestionStoreOneLineEach) {
  if (!testing::PostgresCluster::programs()) GTEST_SKIP() << "PostgreSQL is not installed";
  testing::PostgresCluster cluster;
  ASSERT_TRUE(cluster.running()) << cluster.error();
  OpenedPostgresStore first = PostgresStore::open(cluster.uri());
  OpenedPostgresStore second = PostgresStore::open(cluster.uri());
  ASSERT_TRUE(first.store && second.store) << first.error << second.error;
  ASSERT_EQ(first.store->createGame(kGame, "{}", "hash1"), StoreStatus::Ok);

  constexpr int kAttempts = 150;
  auto race = [](PostgresStore& store, const std::string& name, std::vector<std::size_t>& won) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      const LoadedGame loaded = store.loadGame(kGame);
      ASSERT_EQ(loaded.status, StoreStatus::Ok);
      const std::size_t index = loaded.game.lines.size();
      const StoreStatus stored =
          store.appendLine(kGame, loaded.game.revision, index, lineOf(name, index));
      ASSERT_TRUE(stored == StoreStatus::Ok || stored == StoreStatus::Conflict);
      if (stored == StoreStatus::Ok) won.push_back(index);
    }
  };
  std::vector<std::size_t> first_won;
  std::vector<std::size_t> second_won;
  std::thread other([&] { race(*second.store, "b", second_won); });
  race(*first.store, "a", first_won);
  other.join();

  const std::vector<std::string> lines = first.store->loadGame(kGame).game.lines;
  ASSERT_EQ(lines.size(), first_won.size() + second_won.size());
  for (const std::size_t index : first_won) EXPECT_EQ(lines[index], lineOf("a", index));
  for (const std::size_t index : second_won) EXPECT_EQ(lines[index], lineOf("b", index));
}

// The database restarted under a server: meanwhile every call fails and
// changes nothing, and afterwards the same store carries on.
TEST(ServerPostgresStoreTest, WaitsOutADatabaseRestart) {
  if (!testing::PostgresCluster::programs()) GTEST_SKIP() << "PostgreSQL is not installed";
  testing::PostgresCluster cluster;
  ASSERT_TRUE(cluster.running()) << cluster.error();
  OpenedPostgresStore opened = PostgresStore::open(cluster.uri());
  ASSERT_TRUE(opened.store) << opened.error;
  PostgresStore& store = *opened.store;
  ASSERT_EQ(store.createGame(kGame, "{}", "hash1"), StoreStatus::Ok);
  ASSERT_EQ(store.appendLine(kGame, 0, 0, "7"), StoreStatus::Ok);

  ASSERT_TRUE(cluster.stop());
  EXPECT_FALSE(store.healthy());
  EXPECT_EQ(store.appendLine(kGame, 1, 1, "lost"), StoreStatus::Failed);
  EXPECT_EQ(store.loadGame(kGame).status, StoreStatus::Failed);

  ASSERT_TRUE(cluster.start()) << cluster.error();
  EXPECT_TRUE(store.healthy());
  EXPECT_EQ(store.appendLine(kGame, 1, 1, "3"), StoreStatus::Ok);
  EXPECT_EQ(store.loadGame(kGame).game.lines, (std::vector<std::string>{"7", "3"}));
}

TEST(ServerPostgresStoreTest, ReportsADatabaseItCannotReach) {
  const OpenedPostgresStore opened =
      PostgresStore::open("postgresql:///postgres?host=/nonexistent-folder-for-pelsor");
  EXPECT_FALSE(opened.store);
  EXPECT_FALSE(opened.error.empty());
  EXPECT_TRUE(PostgresStore::names("postgresql://db.example/pelsor"));
  EXPECT_TRUE(PostgresStore::names("postgres://db.example/pelsor"));
  EXPECT_FALSE(PostgresStore::names("/var/lib/pelsor/pelsor.sqlite3"));
  EXPECT_FALSE(PostgresStore::names("postgresql.sqlite3"));
}

// The tables as the first servers made them, before records had
// revisions, with one game of one line.
constexpr const char* kTablesWithoutRevisions = R"sql(
CREATE TABLE games (id TEXT PRIMARY KEY, options TEXT NOT NULL,
                    first_secret_hash TEXT NOT NULL, second_secret_hash TEXT);
CREATE TABLE lines (game TEXT NOT NULL REFERENCES games(id), line_index INTEGER NOT NULL,
                    line TEXT NOT NULL, PRIMARY KEY (game, line_index));
INSERT INTO games VALUES ('0123456789abcdef0123456789abcdef', '{}', 'hash1', NULL);
INSERT INTO lines VALUES ('0123456789abcdef0123456789abcdef', 0, '7');
)sql";

// A store opened on such a database keeps its game, at revision 0 and
// round 0, and plays on, to a rematch; opened again, it finds the columns
// there.
void expectRevisionsAdded(const std::function<std::unique_ptr<GameStore>()>& open) {
  std::unique_ptr<GameStore> store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->loadGame(kGame).game,
            (StoredGame{kGame, "{}", "hash1", std::nullopt, {"7"}, 0}));
  EXPECT_EQ(store->appendLine(kGame, 0, 1, "3"), StoreStatus::Ok);
  store.reset();
  store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->loadGame(kGame).game,
            (StoredGame{kGame, "{}", "hash1", std::nullopt, {"7", "3"}, 1}));
  // And rounds, for a rematch.
  EXPECT_EQ(store->setSecondSeat(kGame, "hash2"), StoreStatus::Ok);
  EXPECT_EQ(store->startNextGame(kGame, 1), StoreStatus::Ok);
  store.reset();
  store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->loadGame(kGame).game, (StoredGame{kGame, "{}", "hash2", "hash1", {}, 2, 1}));
}

TEST(ServerSqliteStoreTest, GivesAnOlderDatabaseRevisions) {
  const std::filesystem::path folder =
      std::filesystem::path(PELSOR_SCRATCH_DIR) / "ServerSqliteStoreTest.older";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "games.sqlite3").string();
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(database, kTablesWithoutRevisions, nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(database);
  sqlite3_close(database);
  expectRevisionsAdded([&path]() -> std::unique_ptr<GameStore> {
    OpenedStore opened = SqliteStore::open(path);
    EXPECT_TRUE(opened.store) << opened.error;
    return std::move(opened.store);
  });
  std::filesystem::remove_all(folder);
}

TEST(ServerPostgresStoreTest, GivesAnOlderDatabaseRevisions) {
  if (!testing::PostgresCluster::programs()) GTEST_SKIP() << "PostgreSQL is not installed";
  testing::PostgresCluster cluster;
  ASSERT_TRUE(cluster.running()) << cluster.error();
  pg_conn* connection = PQconnectdb(cluster.uri().c_str());
  pg_result* made = PQexec(connection, kTablesWithoutRevisions);
  EXPECT_EQ(PQresultStatus(made), PGRES_COMMAND_OK) << PQerrorMessage(connection);
  PQclear(made);
  PQfinish(connection);
  expectRevisionsAdded([&cluster]() -> std::unique_ptr<GameStore> {
    OpenedPostgresStore opened = PostgresStore::open(cluster.uri());
    EXPECT_TRUE(opened.store) << opened.error;
    return std::move(opened.store);
  });
}

// A database that cannot keep a write-ahead log on a disk would lose what
// it acknowledged: it is refused.
TEST(ServerSqliteStoreTest, RefusesADatabaseWithoutAWriteAheadLog) {
  const OpenedStore opened = SqliteStore::open(":memory:");
  EXPECT_FALSE(opened.store);
  EXPECT_NE(opened.error.find("write-ahead log"), std::string::npos) << opened.error;
}

// Fifty thousand moves, stored as the server stores them (a batch at a
// time) with health probes between: the log is checkpointed and cut back
// all along, and never holds more than a checkpoint's worth (1000 pages)
// and a batch.
TEST(ServerSqliteStoreTest, KeepsItsLogBoundedOverFiftyThousandMoves) {
  // In memory where the system has a file system there: the bound is the
  // same, and 500 syncs to a disk would take seconds.
  const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::path(PELSOR_SCRATCH_DIR);
  const std::filesystem::path folder =
      base / ("pelsor-ServerSqliteStoreTest.bounded-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "games.sqlite3").string();
  {
    OpenedStore opened = SqliteStore::open(path);
    ASSERT_TRUE(opened.store) << opened.error;
    SqliteStore& store = *opened.store;
    constexpr std::size_t kGames = 100;
    constexpr std::size_t kMoves = 50000;
    std::vector<std::string> games;
    for (std::size_t game = 0; game < kGames; ++game) {
      games.push_back(std::string(24, '0') + std::to_string(10000000 + game));
      ASSERT_EQ(store.createGame(games.back(), "{}", "hash"), StoreStatus::Ok);
    }
    std::uintmax_t largest_log = 0;
    for (std::size_t round = 0; round < kMoves / kGames; ++round) {
      std::vector<LineAppend> batch;
      for (const std::string& game : games) batch.push_back({game, round, round, "-1"});
      const std::vector<StoreStatus> outcomes = store.appendLines(batch);
      ASSERT_EQ(std::count(outcomes.begin(), outcomes.end(), StoreStatus::Ok),
                static_cast<std::ptrdiff_t>(kGames))
          << store.lastError();
      if (round % 50 == 0) {
        EXPECT_TRUE(store.healthy()) << store.lastError();
      }
      largest_log = std::max(largest_log, std::filesystem::file_size(path + "-wal"));
    }
    EXPECT_LE(largest_log, std::uintmax_t{8} << 20)
        << "the log grew to " << largest_log << " bytes";
    EXPECT_EQ(store.loadGame(games.back()).game.lines.size(), kMoves / kGames);
  }
  std::filesystem::remove_all(folder);
}

// Ways a database file stops taking writes under a running store.
struct FileFault {
  const char* name;
  // Breaks the database `file`; empty, or why it cannot here.
  std::function<std::string(const std::filesystem::path& file)> cause;
  // Undoes it; nothing where nothing can.
  std::function<void(const std::filesystem::path& file)> mend;
  const char* says;  // in lastError()
  bool small_file_system = false;
};

void PrintTo(const FileFault& fault, std::ostream* out) { *out << fault.name; }

class ServerSqliteFileFaultTest : public ::testing::TestWithParam<FileFault> {};

// Every write is refused once the file cannot take it, with the engine's
// or the file system's reason, and healthy() is false; once mended, the
// store takes writes again, and a store opened afresh holds every line
// acknowledged and no other.
TEST_P(ServerSqliteFileFaultTest, WritesAreRefusedAndReported) {
  const FileFault& fault = GetParam();
  const std::filesystem::path folder = std::filesystem::path(PELSOR_SCRATCH_DIR) /
                                       (std::string("ServerSqliteFileFaultTest.") + fault.name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path database_folder = folder / "db";
  std::optional<testing::SmallFileSystem> small;
  if (fault.small_file_system) {
    small.emplace(database_folder, 512 * 1024);
    if (!small->unavailable().empty()) GTEST_SKIP() << small->unavailable();
  }
  std::filesystem::create_directories(database_folder);
  const std::filesystem::path file = database_folder / "games.sqlite3";
  std::vector<std::string> acknowledged;
  {
    OpenedStore opened = SqliteStore::open(file.string());
    ASSERT_TRUE(opened.store) << opened.error;
    SqliteStore& store = *opened.store;
    ASSERT_EQ(store.createGame(kGame, "{}", "hash1"), StoreStatus::Ok);
    for (const char* line : {"1", "2", "3"}) {
      ASSERT_EQ(store.appendLine(kGame, acknowledged.size(), acknowledged.size(), line),
                StoreStatus::Ok);
      acknowledged.push_back(line);
    }
    EXPECT_TRUE(store.healthy());

    if (small) {
      small->fill();
    } else if (const std::string why = fault.cause(file); !why.empty()) {
      GTEST_SKIP() << why;
    }
    EXPECT_EQ(store.appendLine(kGame, acknowledged.size(), acknowledged.size(), "4"),
              StoreStatus::Failed);
    EXPECT_EQ(store.createGame(kOther, "{}", "hash1"), StoreStatus::Failed);
    EXPECT_FALSE(store.healthy());
    EXPECT_NE(store.lastError().find(fault.says), std::string::npos) << store.lastError();
    if (!fault.mend && !small) return;

    if (small) {
      small->empty();
    } else {
      fault.mend(file);
    }
    EXPECT_TRUE(store.healthy()) << store.lastError();
    ASSERT_EQ(store.appendLine(kGame, acknowledged.size(), acknowledged.size(), "5"),
              StoreStatus::Ok)
        << store.lastError();
    acknowledged.push_back("5");
  }
  OpenedStore reopened = SqliteStore::open(file.string());
  ASSERT_TRUE(reopened.store) << reopened.error;
  EXPECT_EQ(reopened.store->loadGame(kGame).game.lines, acknowledged);
  EXPECT_EQ(reopened.store->loadGame(kOther).status, StoreStatus::NotFound);
  reopened.store.reset();
  small.reset();
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ServerSqliteFileFaultTest,
    ::testing::Values(FileFault{"FolderRemoved",
                                [](const std::filesystem::path& file) {
                                  std::filesystem::remove_all(file.parent_path());
                                  return std::string();
                                },
                                {},
                                "is gone"},
                      FileFault{"FileReplaced",
                                [](const std::filesystem::path& file) {
                                  const std::filesystem::path copy = file.string() + ".copy";
                                  std::filesystem::copy_file(file, copy);
                                  std::filesystem::rename(copy, file);
                                  return std::string();
                                },
                                {},
                                "another file"},
                      FileFault{"FileReadOnly", testing::makeReadOnly, testing::makeWritable,
                                "cannot be written"},
                      FileFault{"DiskFull", {}, {}, "full", true}),
    [](const ::testing::TestParamInfo<FileFault>& fault) { return std::string(fault.param.name); });

TEST(ServerSqliteStoreTest, ReportsADatabaseItCannotOpen) {
  const OpenedStore opened = SqliteStore::open("/nonexistent-folder/for/pelsor/games.sqlite3");
  EXPECT_FALSE(opened.store);
  EXPECT_FALSE(opened.error.empty());
}

TEST(ServerMemoryStoreTest, AFailingStoreChangesNothing) {
  MemoryStore store;
  ASSERT_EQ(store.createGame(kGame, "{}", "hash1"), StoreStatus::Ok);
  store.setFailing(true);
  EXPECT_FALSE(store.healthy());
  EXPECT_EQ(store.appendLine(kGame, 0, 0, "1"), StoreStatus::Failed);
  EXPECT_EQ(store.loadGame(kGame).status, StoreStatus::Failed);
  store.setFailing(false);
  EXPECT_TRUE(store.loadGame(kGame).game.lines.empty());
}

}  // namespace
}  // namespace pelsor::server
