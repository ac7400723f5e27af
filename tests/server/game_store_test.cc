// The store's contract, run on every store: the same tests for the memory
// fake and for SQLite (and for any engine added later).

#include "server/game_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "server/memory_store.h"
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

struct StoreKind {
  const char* name;
  std::function<std::unique_ptr<StoreMaker>()> maker;
};

void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

class ServerStoreTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    maker_ = GetParam().maker();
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

TEST_P(ServerStoreTest, AppendsOnlyAtTheRecordsLength) {
  ASSERT_EQ(store_->createGame(kGame, "{}", "hash1"), StoreStatus::Ok);
  ASSERT_EQ(store_->createGame(kOther, "{}", "hash1"), StoreStatus::Ok);
  struct Case {
    std::string game;
    std::size_t index;
    std::string line;
    StoreStatus expected;
  };
  const Case cases[] = {
      {kGame, 1, "early", StoreStatus::Conflict},
      {kGame, 0, "7", StoreStatus::Ok},
      {kGame, 0, "stale", StoreStatus::Conflict},
      {kGame, 1, "", StoreStatus::Ok},
      {kGame, 2, "ab c \xe3\x81\x82", StoreStatus::Ok},
      {kGame, 2, "stale again", StoreStatus::Conflict},
      {kOther, 0, "own record", StoreStatus::Ok},
      {"00000000000000000000000000000000", 0, "x", StoreStatus::NotFound},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(store_->appendLine(test.game, test.index, test.line), test.expected) << test.line;
  }
  EXPECT_EQ(store_->loadGame(kGame).game.lines,
            (std::vector<std::string>{"7", "", "ab c \xe3\x81\x82"}));
  EXPECT_EQ(store_->loadGame(kOther).game.lines, std::vector<std::string>{"own record"});
}

TEST_P(ServerStoreTest, TruncatesForATakeBack) {
  ASSERT_EQ(store_->createGame(kGame, "{}", "hash1"), StoreStatus::Ok);
  for (std::size_t i = 0; i < 5; ++i) {
    ASSERT_EQ(store_->appendLine(kGame, i, std::to_string(i)), StoreStatus::Ok);
  }
  EXPECT_EQ(store_->truncate(kGame, 9), StoreStatus::Ok);
  EXPECT_EQ(store_->loadGame(kGame).game.lines.size(), 5u);
  EXPECT_EQ(store_->truncate(kGame, 2), StoreStatus::Ok);
  EXPECT_EQ(store_->loadGame(kGame).game.lines, (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(store_->appendLine(kGame, 4, "old index"), StoreStatus::Conflict);
  EXPECT_EQ(store_->appendLine(kGame, 2, "again"), StoreStatus::Ok);
  EXPECT_EQ(store_->loadGame(kGame).game.lines, (std::vector<std::string>{"0", "1", "again"}));
  EXPECT_EQ(store_->truncate(kOther, 0), StoreStatus::NotFound);
}

TEST_P(ServerStoreTest, KeepsEveryAppendedLineAcrossAReopen) {
  if (!maker_->keepsAcrossReopen()) GTEST_SKIP() << GetParam().name << " keeps nothing";
  ASSERT_EQ(store_->createGame(kGame, "{}", "hash1"), StoreStatus::Ok);
  ASSERT_EQ(store_->setSecondSeat(kGame, "hash2"), StoreStatus::Ok);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < 50; ++i) {
    lines.push_back("line " + std::to_string(i));
    ASSERT_EQ(store_->appendLine(kGame, i, lines.back()), StoreStatus::Ok);
  }
  store_.reset();
  const std::unique_ptr<GameStore> reopened = maker_->make();
  const LoadedGame loaded = reopened->loadGame(kGame);
  ASSERT_EQ(loaded.status, StoreStatus::Ok);
  EXPECT_EQ(loaded.game, (StoredGame{kGame, "{}", "hash1", "hash2", lines}));
}

INSTANTIATE_TEST_SUITE_P(
    Stores, ServerStoreTest,
    ::testing::Values(StoreKind{"Memory", [] { return std::make_unique<MemoryMaker>(); }},
                      StoreKind{"Sqlite", [] { return std::make_unique<SqliteMaker>(); }}),
    [](const ::testing::TestParamInfo<StoreKind>& kind) { return std::string(kind.param.name); });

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
  EXPECT_EQ(store.appendLine(kGame, 0, "1"), StoreStatus::Failed);
  EXPECT_EQ(store.loadGame(kGame).status, StoreStatus::Failed);
  store.setFailing(false);
  EXPECT_TRUE(store.loadGame(kGame).game.lines.empty());
}

}  // namespace
}  // namespace pelsor::server
