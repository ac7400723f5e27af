#include "server/game_hub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "server/memory_bus.h"
#include "server/memory_store.h"
#include "server/secrets.h"
#include "test_data.h"

namespace pelsor::server {
namespace {

using Json = nlohmann::json;

constexpr ConnectionId kFirst = 1;
constexpr ConnectionId kSecond = 2;
constexpr ConnectionId kWatcher = 3;
constexpr ConnectionId kStranger = 4;

std::vector<std::string> goldenLines(const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream stream(pelsor::testing::readDataFile(name + ".in"));
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The frames sent to one connection, parsed.
std::vector<Json> framesTo(const std::vector<Outgoing>& out, ConnectionId to) {
  std::vector<Json> frames;
  for (const Outgoing& outgoing : out) {
    if (outgoing.to == to) frames.push_back(Json::parse(outgoing.frame, nullptr, false));
  }
  return frames;
}

// The one frame of `type` sent to `to`; null where there is none.
Json frameTo(const std::vector<Outgoing>& out, ConnectionId to, const std::string& type) {
  Json found;
  for (const Json& frame : framesTo(out, to)) {
    if (frame["type"] == type) {
      EXPECT_TRUE(found.is_null()) << "two " << type << " frames";
      found = frame;
    }
  }
  return found;
}

std::string errorCodeTo(const std::vector<Outgoing>& out, ConnectionId to) {
  const Json error = frameTo(out, to, "error");
  EXPECT_EQ(out.size(), 1u) << "a refusal goes to its sender alone";
  return error.is_null() ? "(no error)" : error["code"].get<std::string>();
}

class ServerHubTest : public ::testing::Test {
 protected:
  // kFirst creates a game, kSecond joins it and kWatcher watches.
  void startGame() {
    const std::vector<Outgoing> created = hub_.handle(kFirst, CreateMessage{"{}"});
    const Json seat = frameTo(created, kFirst, "seat");
    game_ = seat["game"];
    first_secret_ = seat["secret"];
    const Json joined = frameTo(hub_.handle(kSecond, JoinMessage{game_}), kSecond, "seat");
    second_secret_ = joined["secret"];
    hub_.handle(kWatcher, JoinMessage{game_});
  }

  std::vector<Outgoing> answer(ConnectionId from, std::size_t index, const std::string& line) {
    return hub_.handle(from, AnswerMessage{index, line});
  }

  // Answers each line from whichever seat the game waits for; stops at the
  // end of the game. The record's length.
  std::size_t play(const std::vector<std::string>& lines) {
    std::size_t index = store_.loadGame(game_).game.lines.size();
    Json open = {{"question", "seed"}, {"seat", "first"}};
    for (const std::string& line : lines) {
      if (open["question"] == "over") break;
      const ConnectionId from = open["seat"] == "first" ? kFirst : kSecond;
      const Json answered = frameTo(answer(from, index, line), kWatcher, "answer");
      EXPECT_FALSE(answered.is_null()) << "line " << index << " '" << line << "'";
      if (answered.is_null()) break;
      open = answered["open"];
      ++index;
    }
    return index;
  }

  MemoryStore store_;
  GameHub hub_{store_};
  std::string game_;
  std::string first_secret_;
  std::string second_secret_;
};

TEST_F(ServerHubTest, CreateJoinAndWatch) {
  const std::vector<Outgoing> created = hub_.handle(kFirst, CreateMessage{"{}"});
  const Json seat = frameTo(created, kFirst, "seat");
  ASSERT_FALSE(seat.is_null());
  EXPECT_EQ(seat["seat"], "first");
  EXPECT_TRUE(isToken(seat["game"].get<std::string>()));
  EXPECT_TRUE(isToken(seat["secret"].get<std::string>()));
  EXPECT_EQ(frameTo(created, kFirst, "record"),
            (Json{{"type", "record"},
                  {"game", seat["game"]},
                  {"lines", Json::array()},
                  {"open", {{"question", "seed"}, {"seat", "first"}}}}));
  EXPECT_EQ(frameTo(created, kFirst, "presence"),
            (Json{{"type", "presence"}, {"first", true}, {"second", false}}));
  const std::string game = seat["game"];
  // The database holds the secret's hash only.
  EXPECT_EQ(store_.loadGame(game).game.first_secret_hash,
            sha256Hex(seat["secret"].get<std::string>()));

  const std::vector<Outgoing> joined = hub_.handle(kSecond, JoinMessage{game});
  const Json second = frameTo(joined, kSecond, "seat");
  EXPECT_EQ(second["seat"], "second");
  EXPECT_NE(second["secret"], seat["secret"]);
  for (const ConnectionId device : {kFirst, kSecond}) {
    EXPECT_EQ(frameTo(joined, device, "presence")["second"], true);
  }
  const std::vector<Outgoing> watched = hub_.handle(kWatcher, JoinMessage{game});
  const Json watcher = frameTo(watched, kWatcher, "seat");
  EXPECT_EQ(watcher["seat"], "watcher");
  EXPECT_FALSE(watcher.contains("secret"));
  EXPECT_FALSE(frameTo(watched, kWatcher, "record").is_null());

  for (const std::string& unknown :
       {std::string("ffffffffffffffffffffffffffffffff"), std::string("nope"), std::string()}) {
    EXPECT_EQ(errorCodeTo(hub_.handle(kStranger, JoinMessage{unknown}), kStranger), "unknown-game");
  }
}

TEST_F(ServerHubTest, ResumeTakesOnlyTheRightSecret) {
  startGame();
  hub_.handle(kFirst, AnswerMessage{0, "1"});
  // The first seat's device goes away: the others see it gone.
  const std::vector<Outgoing> left = hub_.disconnect(kFirst);
  EXPECT_EQ(frameTo(left, kSecond, "presence")["first"], false);
  struct Case {
    Player seat;
    std::string secret;
    std::string game;
    const char* error;  // none: resumed
  };
  const Case cases[] = {
      {Player::First, "ffffffffffffffffffffffffffffffff", game_, "bad-secret"},
      {Player::First, "", game_, "bad-secret"},
      {Player::Second, "", game_, "bad-secret"},
      {Player::First, first_secret_, "ffffffffffffffffffffffffffffffff", "unknown-game"},
      // A secret opens its own seat, whichever the device names (a rematch
      // may have swapped the seats since the device last knew).
      {Player::Second, first_secret_, game_, nullptr},
      {Player::First, first_secret_, game_, nullptr},
  };
  for (const Case& test : cases) {
    const std::vector<Outgoing> out =
        hub_.handle(kStranger, ResumeMessage{test.game, test.seat, test.secret});
    if (test.error) {
      EXPECT_EQ(errorCodeTo(out, kStranger), test.error) << test.secret;
      continue;
    }
    const Json seat = frameTo(out, kStranger, "seat");
    EXPECT_EQ(seat["seat"], "first");
    EXPECT_EQ(seat["secret"], first_secret_);
    EXPECT_EQ(frameTo(out, kStranger, "record")["lines"], Json::array({"1"}));
    // The first seat is back: said once to the other seat, however often
    // the same device resumes.
    const Json presence = frameTo(out, kSecond, "presence");
    EXPECT_TRUE(presence.is_null() || presence["first"] == true);
    hub_.disconnect(kStranger);
  }
  // The resumed device answers for the first seat.
  hub_.handle(kStranger, ResumeMessage{game_, Player::First, first_secret_});
  EXPECT_FALSE(frameTo(answer(kStranger, 1, "x"), kSecond, "answer").is_null());

  // A seat nobody has joined yet cannot be resumed.
  const std::string lone = frameTo(hub_.handle(10, CreateMessage{"{}"}), 10, "seat")["game"];
  EXPECT_EQ(errorCodeTo(hub_.handle(11, ResumeMessage{lone, Player::Second, "x"}), 11),
            "seat-taken");
}

TEST_F(ServerHubTest, AnswersAreCheckedAgainstTheSeatTheIndexAndTheLine) {
  startGame();
  struct Case {
    ConnectionId from;
    std::size_t index;
    std::string line;
    const char* error;  // none: stored
  };
  const Case cases[] = {
      {kStranger, 0, "1", "no-seat"},
      {kWatcher, 0, "1", "no-seat"},
      {kSecond, 0, "1", "not-your-turn"},
      {kFirst, 1, "1", "stale"},
      {kFirst, 0, std::string(65, '1'), "bad-line"},
      {kFirst, 0, "1\n2", "bad-line"},
      {kFirst, 0, "abc", nullptr},  // stored: the seed is asked again
      {kFirst, 0, "1", "stale"},
      {kFirst, 1, "1", nullptr},
      {kFirst, 2, "99999", nullptr},  // refused by the game, First again
      {kSecond, 3, "1", "not-your-turn"},
  };
  for (const Case& test : cases) {
    const std::vector<Outgoing> out = answer(test.from, test.index, test.line);
    if (test.error) {
      EXPECT_EQ(errorCodeTo(out, test.from), test.error) << test.line;
      continue;
    }
    for (const ConnectionId device : {kFirst, kSecond, kWatcher}) {
      const Json answered = frameTo(out, device, "answer");
      EXPECT_EQ(answered["index"], test.index);
      EXPECT_EQ(answered["line"], test.line);
      EXPECT_EQ(answered["seat"], "first");
    }
  }
  EXPECT_EQ(store_.loadGame(game_).game.lines, (std::vector<std::string>{"abc", "1", "99999"}));
}

TEST_F(ServerHubTest, AGameIsPlayedToItsEnd) {
  startGame();
  std::vector<std::string> lines = goldenLines("seed1");
  const std::size_t length = play(lines);
  const StoredGame stored = store_.loadGame(game_).game;
  EXPECT_EQ(stored.lines.size(), length);
  EXPECT_EQ(replayRecord(stored.lines).open.question, OpenQuestion::Over);
  EXPECT_EQ(errorCodeTo(answer(kFirst, length, "1"), kFirst), "game-over");
  EXPECT_EQ(errorCodeTo(answer(kSecond, length, "1"), kSecond), "game-over");
  EXPECT_EQ(errorCodeTo(hub_.handle(kFirst, TakeBackMessage{length}), kFirst),
            "nothing-to-take-back");
}

TEST_F(ServerHubTest, ALineMayNotRunOnIntoTheOtherSeatsQuestion) {
  startGame();
  const std::vector<std::string> lines = goldenLines("seed1");
  answer(kFirst, 0, lines[0]);
  // First's move and then Second's, in one line.
  EXPECT_EQ(errorCodeTo(answer(kFirst, 1, lines[1] + " " + lines[2]), kFirst), "not-your-turn");
  EXPECT_EQ(store_.loadGame(game_).game.lines.size(), 1u);
}

TEST_F(ServerHubTest, TakeBackAgreedRefusedAndWithdrawn) {
  startGame();
  const std::vector<std::string> lines = goldenLines("seed1");
  play({lines[0], lines[1], "x", lines[2], lines[3]});
  // Seed, First's move, Second's slip and move, First's move: First's last
  // move began at line 4, Second's at 2.
  EXPECT_EQ(errorCodeTo(hub_.handle(kFirst, TakeBackMessage{4}), kFirst), "stale");
  EXPECT_EQ(errorCodeTo(hub_.handle(kWatcher, TakeBackMessage{5}), kWatcher), "no-seat");
  EXPECT_EQ(errorCodeTo(hub_.handle(kSecond, TakeBackReplyMessage{true}), kSecond), "no-request");

  std::vector<Outgoing> asked = hub_.handle(kSecond, TakeBackMessage{5});
  for (const ConnectionId device : {kFirst, kSecond, kWatcher}) {
    EXPECT_EQ(frameTo(asked, device, "take-back"),
              (Json{{"type", "take-back"}, {"by", "second"}, {"to", 2}}));
  }
  EXPECT_EQ(errorCodeTo(hub_.handle(kSecond, TakeBackReplyMessage{true}), kSecond), "no-request")
      << "the asker does not answer its own request";
  const std::vector<Outgoing> refused = hub_.handle(kFirst, TakeBackReplyMessage{false});
  EXPECT_EQ(frameTo(refused, kWatcher, "take-back-reply")["accept"], false);
  EXPECT_EQ(store_.loadGame(game_).game.lines.size(), 5u);
  EXPECT_EQ(errorCodeTo(hub_.handle(kFirst, TakeBackReplyMessage{true}), kFirst), "no-request");

  // A new answer withdraws the request.
  hub_.handle(kFirst, TakeBackMessage{5});
  answer(kSecond, 5, "x");
  EXPECT_EQ(errorCodeTo(hub_.handle(kSecond, TakeBackReplyMessage{true}), kSecond), "no-request");

  // Agreed: the record goes back to the start of First's last move, on
  // every device.
  hub_.handle(kFirst, TakeBackMessage{6});
  const std::vector<Outgoing> agreed = hub_.handle(kSecond, TakeBackReplyMessage{true});
  for (const ConnectionId device : {kFirst, kSecond, kWatcher}) {
    EXPECT_EQ(frameTo(agreed, device, "take-back-reply")["accept"], true);
    const Json record = frameTo(agreed, device, "record");
    EXPECT_EQ(record["lines"], Json::array({lines[0], lines[1], "x", lines[2]}));
    EXPECT_EQ(record["open"], (Json{{"question", "move"}, {"seat", "first"}}));
  }
  EXPECT_EQ(store_.loadGame(game_).game.lines.size(), 4u);
  EXPECT_FALSE(frameTo(answer(kFirst, 4, lines[3]), kSecond, "answer").is_null());
}

TEST_F(ServerHubTest, NothingToTakeBackBeforeTheFirstMove) {
  startGame();
  EXPECT_EQ(errorCodeTo(hub_.handle(kFirst, TakeBackMessage{0}), kFirst), "nothing-to-take-back");
  answer(kFirst, 0, goldenLines("seed1")[0]);
  EXPECT_EQ(errorCodeTo(hub_.handle(kFirst, TakeBackMessage{1}), kFirst), "nothing-to-take-back");
  EXPECT_EQ(errorCodeTo(hub_.handle(kSecond, TakeBackMessage{1}), kSecond), "nothing-to-take-back");
}

// Play again with the same friend: asked by one seat, it waits; asked by
// both once the game is over, the next game starts on the same id with the
// seats swapped, each device told its new seat, each player's secret now
// opening the other seat.
TEST_F(ServerHubTest, ARematchBothSeatsAskForStartsTheNextGameWithTheSeatsSwapped) {
  startGame();
  const std::vector<std::string> lines = goldenLines("seed1");
  answer(kFirst, 0, lines[0]);
  struct Refusal {
    ConnectionId from;
    const char* error;
  };
  for (const Refusal& test : {Refusal{kFirst, "not-over"}, Refusal{kSecond, "not-over"},
                              Refusal{kWatcher, "no-seat"}, Refusal{kStranger, "no-seat"}}) {
    EXPECT_EQ(errorCodeTo(hub_.handle(test.from, RematchMessage{}), test.from), test.error);
  }
  const std::size_t length = play(std::vector<std::string>(lines.begin() + 1, lines.end()));
  ASSERT_EQ(replayRecord(store_.loadGame(game_).game.lines).open.question, OpenQuestion::Over);

  // One seat alone waits, however often it asks; every device hears it.
  for (int ask = 0; ask < 2; ++ask) {
    const std::vector<Outgoing> asked = hub_.handle(kFirst, RematchMessage{});
    for (const ConnectionId device : {kFirst, kSecond, kWatcher}) {
      EXPECT_EQ(framesTo(asked, device),
                std::vector<Json>{Json({{"type", "rematch"}, {"first", true}, {"second", false}})});
    }
    EXPECT_EQ(store_.loadGame(game_).game.lines.size(), length);
  }
  // A device arriving meanwhile hears who asked.
  EXPECT_EQ(frameTo(hub_.handle(kStranger, JoinMessage{game_}), kStranger, "rematch")["first"],
            true);

  const std::vector<Outgoing> agreed = hub_.handle(kSecond, RematchMessage{});
  const std::pair<ConnectionId, const char*> seats[] = {
      {kFirst, "second"}, {kSecond, "first"}, {kWatcher, "watcher"}, {kStranger, "watcher"}};
  for (const auto& [device, seat] : seats) {
    EXPECT_EQ(frameTo(agreed, device, "next-game"),
              (Json{{"type", "next-game"}, {"game", game_}, {"seat", seat}, {"round", 1}}));
    EXPECT_EQ(frameTo(agreed, device, "record"),
              (Json{{"type", "record"},
                    {"game", game_},
                    {"lines", Json::array()},
                    {"open", {{"question", "seed"}, {"seat", "first"}}}}));
  }
  const StoredGame stored = store_.loadGame(game_).game;
  EXPECT_TRUE(stored.lines.empty());
  EXPECT_EQ(stored.round, 1u);
  EXPECT_EQ(stored.first_secret_hash, sha256Hex(second_secret_));
  EXPECT_EQ(stored.second_secret_hash, sha256Hex(first_secret_));

  // Who was second deals and moves first now.
  EXPECT_EQ(errorCodeTo(answer(kFirst, 0, lines[0]), kFirst), "not-your-turn");
  EXPECT_EQ(frameTo(answer(kSecond, 0, lines[0]), kFirst, "answer")["seat"], "first");
  EXPECT_EQ(errorCodeTo(hub_.handle(kSecond, RematchMessage{}), kSecond), "not-over");

  // A device back with the seat it knew before the swap is seated where
  // its secret now belongs; a wrong secret is still refused.
  hub_.disconnect(kFirst);
  EXPECT_EQ(errorCodeTo(hub_.handle(10, ResumeMessage{game_, Player::First, "f00d"}), 10),
            "bad-secret");
  const Json resumed =
      frameTo(hub_.handle(10, ResumeMessage{game_, Player::First, first_secret_}), 10, "seat");
  EXPECT_EQ(resumed["seat"], "second");
  EXPECT_EQ(resumed["secret"], first_secret_);
  ASSERT_FALSE(frameTo(answer(kSecond, 1, lines[1]), 10, "answer").is_null());
  EXPECT_FALSE(frameTo(answer(10, 2, lines[2]), kSecond, "answer").is_null())
      << "the resumed device answers for the second seat";
}

TEST_F(ServerHubTest, AFailingStoreRefusesAndChangesNothing) {
  startGame();
  answer(kFirst, 0, "1");
  store_.setFailing(true);
  EXPECT_EQ(errorCodeTo(answer(kFirst, 1, "2"), kFirst), "unavailable");
  EXPECT_EQ(errorCodeTo(hub_.handle(kStranger, CreateMessage{"{}"}), kStranger), "unavailable");
  store_.setFailing(false);
  EXPECT_FALSE(frameTo(answer(kFirst, 1, "x"), kFirst, "answer").is_null())
      << "the index the failed answer had is still the one to use";
}

TEST_F(ServerHubTest, AGameLeftByEveryoneIsLoadedAgainFromTheStore) {
  startGame();
  const std::vector<std::string> lines = goldenLines("seed1");
  const std::size_t length = play({lines[0], lines[1], lines[2]});
  EXPECT_EQ(hub_.connectionsHeld(), 3u);
  for (const ConnectionId device : {kFirst, kSecond, kWatcher}) hub_.disconnect(device);
  EXPECT_EQ(hub_.gamesHeld(), 0u);
  EXPECT_EQ(hub_.connectionsHeld(), 0u) << "a closed connection is forgotten";
  const std::vector<Outgoing> resumed =
      hub_.handle(kSecond, ResumeMessage{game_, Player::Second, second_secret_});
  const Json record = frameTo(resumed, kSecond, "record");
  EXPECT_EQ(record["lines"], Json::array({lines[0], lines[1], lines[2]}));
  EXPECT_EQ(record["open"], (Json{{"question", "move"}, {"seat", "first"}}));
  EXPECT_EQ(frameTo(resumed, kSecond, "presence"),
            (Json{{"type", "presence"}, {"first", false}, {"second", true}}));
  EXPECT_EQ(length, 3u);
}

TEST_F(ServerHubTest, ADeviceEntersItsOwnGameAgain) {
  const Json seat = frameTo(hub_.handle(kFirst, CreateMessage{"{}"}), kFirst, "seat");
  const std::string game = seat["game"];
  hub_.handle(kFirst, AnswerMessage{0, "1"});
  // Alone in its game, it resumes the same seat, then joins as the second.
  const std::vector<Outgoing> resumed =
      hub_.handle(kFirst, ResumeMessage{game, Player::First, seat["secret"]});
  EXPECT_EQ(frameTo(resumed, kFirst, "record")["lines"], Json::array({"1"}));
  const std::vector<Outgoing> joined = hub_.handle(kFirst, JoinMessage{game});
  EXPECT_EQ(frameTo(joined, kFirst, "seat")["seat"], "second");
  EXPECT_EQ(frameTo(joined, kFirst, "presence"),
            (Json{{"type", "presence"}, {"first", false}, {"second", true}}));
  EXPECT_EQ(hub_.gamesHeld(), 1u);
  // And into a new game of its own: the old one, left by all, is dropped.
  hub_.handle(kFirst, CreateMessage{"{}"});
  EXPECT_EQ(hub_.gamesHeld(), 1u);
}

TEST_F(ServerHubTest, PingGetsPongAndBadFramesGetBadFrame) {
  EXPECT_EQ(frameTo(hub_.handle(kStranger, PingMessage{}), kStranger, "pong"),
            (Json{{"type", "pong"}}));
  EXPECT_EQ(errorCodeTo(hub_.refuse(kStranger, ErrorCode::BadFrame), kStranger), "bad-frame");
}

// Lines the hub queued, stored when the test says, as the store's thread
// would.
class HeldLines : public LineQueue {
 public:
  void enqueue(LineAppend append) override { waiting.push_back(std::move(append)); }
  std::vector<LineAppend> waiting;
};

// A hub that stores its answers through a queue.
class ServerQueuedHubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = frameTo(hub_.handle(kFirst, CreateMessage{"{}"}), kFirst, "seat")["game"];
    hub_.handle(kSecond, JoinMessage{game_});
    hub_.handle(kWatcher, JoinMessage{game_});
  }

  // The one line waiting, stored now; its outcome as the store gives it.
  StoredLine storeWaiting() {
    EXPECT_EQ(lines_.waiting.size(), 1u);
    const LineAppend append = lines_.waiting.at(0);
    lines_.waiting.clear();
    const StoreStatus status = store_.appendLines({append}).at(0);
    return {append, status, status == StoreStatus::Failed ? store_.lastError() : ""};
  }

  MemoryStore store_;
  HeldLines lines_;
  std::vector<std::string> log_;
  GameHub hub_{store_, [this](std::string_view line) { log_.emplace_back(line); }, nullptr,
               &lines_};
  std::string game_;
};

// Each outcome of a queued line, as its frames: the acknowledgement to
// every device only once the line is stored; a refusal to its sender
// alone, the game as before; meanwhile the game takes no other answer.
TEST_F(ServerQueuedHubTest, AnAnswerIsAcknowledgedOnlyOnceStored) {
  struct Case {
    const char* name;
    std::function<void(MemoryStore&)> before;  // what happens to the store first
    StoreStatus status;
    std::string sender_hears;  // the frame's type, or the error's code
    std::vector<std::string> stored;
  };
  const Case cases[] = {
      {"failed",
       [](MemoryStore& store) { store.setFailing(true); },
       StoreStatus::Failed,
       "unavailable",
       {}},
      // Another server stored an answer first: every device catches up.
      {"conflict",
       [this](MemoryStore& store) { store.appendLine(game_, 0, 0, "2"); },
       StoreStatus::Conflict,
       "stale",
       {"2"}},
      {"stored", [](MemoryStore&) {}, StoreStatus::Ok, "answer", {"1"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SetUp();
    EXPECT_TRUE(hub_.handle(kFirst, AnswerMessage{0, "1"}).empty())
        << "nothing before it is stored";
    EXPECT_TRUE(store_.loadGame(game_).game.lines.empty());
    EXPECT_EQ(errorCodeTo(hub_.handle(kFirst, AnswerMessage{0, "1"}), kFirst), "stale");
    EXPECT_EQ(errorCodeTo(hub_.handle(kSecond, AnswerMessage{0, "3"}), kSecond), "stale");
    EXPECT_EQ(errorCodeTo(hub_.handle(kFirst, TakeBackMessage{0}), kFirst), "stale");
    test.before(store_);
    const StoredLine outcome = storeWaiting();
    ASSERT_EQ(outcome.status, test.status);
    store_.setFailing(false);
    const std::vector<Outgoing> out = hub_.stored(outcome);
    const Json heard = framesTo(out, kFirst).back();
    EXPECT_EQ(heard["type"] == "error" ? heard["code"] : heard["type"], test.sender_hears);
    EXPECT_EQ(store_.loadGame(game_).game.lines, test.stored);
    const Json watched = frameTo(out, kWatcher, "answer");
    if (test.stored.empty()) {
      EXPECT_TRUE(framesTo(out, kWatcher).empty());
    } else {
      EXPECT_EQ(watched["line"], test.stored[0]);
    }
  }
  EXPECT_TRUE(std::any_of(log_.begin(), log_.end(), [](const std::string& line) {
    return line.find("the store was told to fail") != std::string::npos;
  })) << "the log says the engine's reason";
  // The next answer is the record's next index.
  hub_.handle(kFirst, AnswerMessage{1, "x"});
  EXPECT_EQ(frameTo(hub_.stored(storeWaiting()), kFirst, "answer")["index"], 1);
}

// The line stored, a device arriving before the outcome comes catches up
// with it: the outcome then tells nobody again.
TEST_F(ServerQueuedHubTest, ALineAReloadBroughtInIsNotAcknowledgedTwice) {
  hub_.handle(kFirst, AnswerMessage{0, "1"});
  const StoredLine outcome = storeWaiting();
  const std::vector<Outgoing> arrived = hub_.handle(kStranger, JoinMessage{game_});
  EXPECT_EQ(frameTo(arrived, kFirst, "answer")["line"], "1");
  EXPECT_TRUE(hub_.stored(outcome).empty());
  hub_.handle(kFirst, AnswerMessage{1, "x"});
  EXPECT_EQ(lines_.waiting.size(), 1u) << "the game takes answers again";
}

// A game everyone left while its line was being stored stays held until
// the outcome comes, then goes; the line is kept.
TEST_F(ServerQueuedHubTest, AGameLeftWhileItsLineIsStoredIsDroppedOnceStored) {
  hub_.handle(kFirst, AnswerMessage{0, "1"});
  for (const ConnectionId device : {kFirst, kSecond, kWatcher}) hub_.disconnect(device);
  EXPECT_EQ(hub_.gamesHeld(), 1u);
  EXPECT_TRUE(hub_.stored(storeWaiting()).empty());
  EXPECT_EQ(hub_.gamesHeld(), 0u);
  EXPECT_EQ(store_.loadGame(game_).game.lines, std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace pelsor::server

namespace pelsor::server {
namespace {

// Two servers on one database: two hubs on one MemoryStore, hearing each
// other through one MemoryBus. Connection ids are each hub's own.
class ServerTwoHubsTest : public ::testing::Test {
 protected:
  enum Side { A, B };

  ServerTwoHubsTest() {
    bus_.subscribe([this](const BusEvent& event) { keep(A, hub(A).receive(event)); });
    bus_.subscribe([this](const BusEvent& event) { keep(B, hub(B).receive(event)); });
  }

  GameHub& hub(Side side) { return side == A ? a_ : b_; }

  // The frames each hub sends on the events published so far.
  std::array<std::vector<Outgoing>, 2> deliver() {
    heard_ = {};
    bus_.deliver();
    return heard_;
  }

  // kFirst creates on A, kSecond joins on B; the bus has spoken.
  void startGame() {
    const Json seat = frameTo(a_.handle(kFirst, CreateMessage{"{}"}), kFirst, "seat");
    game_ = seat["game"];
    first_secret_ = seat["secret"];
    second_secret_ = frameTo(b_.handle(kSecond, JoinMessage{game_}), kSecond, "seat")["secret"];
    deliver();
  }

  // Plays `lines` from kFirst on A and kSecond on B, the bus speaking after
  // each: the other device hears each answer as its sender did.
  void play(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      if (open_["question"] == "over") return;
      const bool first = open_["seat"] == "first";
      const Side side = first ? A : B;
      const ConnectionId mover = first ? kFirst : kSecond;
      const Json mine =
          frameTo(hub(side).handle(mover, AnswerMessage{length_, line}), mover, "answer");
      ASSERT_FALSE(mine.is_null()) << "line " << length_ << " '" << line << "'";
      const auto heard = deliver();
      const Json theirs =
          first ? frameTo(heard[B], kSecond, "answer") : frameTo(heard[A], kFirst, "answer");
      EXPECT_EQ(theirs, mine) << "line " << length_;
      open_ = mine["open"];
      ++length_;
    }
  }

  void keep(Side side, std::vector<Outgoing> frames) {
    heard_[side].insert(heard_[side].end(), frames.begin(), frames.end());
  }

  MemoryStore store_;
  MemoryBus bus_;
  GameHub a_{store_, {}, &bus_};
  GameHub b_{store_, {}, &bus_};
  std::array<std::vector<Outgoing>, 2> heard_;
  std::string game_;
  std::string first_secret_;
  std::string second_secret_;
  std::size_t length_ = 0;
  Json open_ = {{"question", "seed"}, {"seat", "first"}};
};

TEST_F(ServerTwoHubsTest, AGameIsPlayedAcrossTwoServers) {
  startGame();
  const std::vector<std::string> lines = goldenLines("seed1");
  play(lines);
  EXPECT_EQ(open_, (Json{{"question", "over"}}));
  const std::vector<std::string> record(lines.begin(),
                                        lines.begin() + static_cast<std::ptrdiff_t>(length_));
  EXPECT_EQ(store_.loadGame(game_).game.lines, record);
  // A watcher arriving on either server sees the same record.
  for (const Side side : {A, B}) {
    const Json seen = frameTo(hub(side).handle(kWatcher, JoinMessage{game_}), kWatcher, "record");
    EXPECT_EQ(seen["lines"], Json(record));
    EXPECT_EQ(seen["open"], open_);
  }
}

TEST_F(ServerTwoHubsTest, PresenceIsEveryServersSeatsTogether) {
  const Json seat = frameTo(a_.handle(kFirst, CreateMessage{"{}"}), kFirst, "seat");
  game_ = seat["game"];
  first_secret_ = seat["secret"];
  deliver();
  const auto presence = [](const std::vector<Outgoing>& out, ConnectionId to) {
    const Json frame = frameTo(out, to, "presence");
    return frame.is_null() ? Json() : Json::array({frame["first"], frame["second"]});
  };
  // The second seat joins on B: B learns of the first seat from A, A of
  // the second from B.
  b_.handle(kSecond, JoinMessage{game_});
  auto heard = deliver();
  EXPECT_EQ(presence(heard[A], kFirst), Json::array({true, true}));
  EXPECT_EQ(presence(heard[B], kSecond), Json::array({true, true}));
  // A watcher on B sees both seats at once.
  EXPECT_EQ(presence(b_.handle(kWatcher, JoinMessage{game_}), kWatcher), Json::array({true, true}));

  // The first seat's device leaves A, and comes back through B.
  a_.disconnect(kFirst);
  heard = deliver();
  EXPECT_EQ(presence(heard[B], kWatcher), Json::array({false, true}));
  EXPECT_EQ(a_.gamesHeld(), 0u);
  const std::vector<Outgoing> resumed =
      b_.handle(kStranger, ResumeMessage{game_, Player::First, first_secret_});
  EXPECT_EQ(presence(resumed, kWatcher), Json::array({true, true}));
  // A second device on the first seat, on A: no change for anyone.
  a_.handle(kFirst, ResumeMessage{game_, Player::First, first_secret_});
  heard = deliver();
  EXPECT_TRUE(presence(heard[B], kWatcher).is_null());
  EXPECT_EQ(presence(heard[A], kFirst), Json::array({true, true}));
  // The first seat is still here on A when B's device goes.
  b_.disconnect(kStranger);
  heard = deliver();
  EXPECT_TRUE(presence(heard[A], kFirst).is_null());
  b_.disconnect(kSecond);
  heard = deliver();
  EXPECT_EQ(presence(heard[A], kFirst), Json::array({true, false}));
}

TEST_F(ServerTwoHubsTest, AServerThatFallsSilentHasItsSeatsForgotten) {
  startGame();
  // Both say their seats every round: nothing changes for anyone.
  for (int round = 0; round < 4; ++round) {
    EXPECT_TRUE(a_.refreshPresence().empty());
    EXPECT_TRUE(b_.refreshPresence().empty());
    const auto heard = deliver();
    EXPECT_TRUE(frameTo(heard[A], kFirst, "presence").is_null());
    EXPECT_TRUE(frameTo(heard[B], kSecond, "presence").is_null());
  }
  // B says nothing more, as a server killed would: after two rounds
  // unheard, A's devices see the second seat away.
  EXPECT_TRUE(a_.refreshPresence().empty());
  deliver();
  EXPECT_TRUE(a_.refreshPresence().empty());
  deliver();
  EXPECT_EQ(frameTo(a_.refreshPresence(), kFirst, "presence"),
            (Json{{"type", "presence"}, {"first", true}, {"second", false}}));
  // Its device back through A: present again.
  EXPECT_EQ(frameTo(a_.handle(kStranger, ResumeMessage{game_, Player::Second, second_secret_}),
                    kFirst, "presence")["second"],
            true);
}

TEST_F(ServerTwoHubsTest, TakeBacksAreAskedAndAnsweredAcrossServers) {
  startGame();
  const std::vector<std::string> lines = goldenLines("seed1");
  play({lines[0], lines[1], lines[2], lines[3]});
  // Seed and First's move, Second's, First's: Second (on B) asks, First
  // (on A) refuses; then First asks and Second agrees.
  b_.handle(kSecond, TakeBackMessage{4});
  auto heard = deliver();
  EXPECT_EQ(frameTo(heard[A], kFirst, "take-back"),
            (Json{{"type", "take-back"}, {"by", "second"}, {"to", 2}}));
  a_.handle(kFirst, TakeBackReplyMessage{false});
  heard = deliver();
  EXPECT_EQ(frameTo(heard[B], kSecond, "take-back-reply")["accept"], false);
  EXPECT_EQ(errorCodeTo(a_.handle(kFirst, TakeBackReplyMessage{true}), kFirst), "no-request");

  a_.handle(kFirst, TakeBackMessage{4});
  deliver();
  // Second answers instead: the request is withdrawn on both servers.
  b_.handle(kSecond, AnswerMessage{4, lines[4]});
  deliver();
  EXPECT_EQ(errorCodeTo(b_.handle(kSecond, TakeBackReplyMessage{true}), kSecond), "no-request");

  b_.handle(kSecond, TakeBackMessage{5});
  deliver();
  const std::vector<Outgoing> agreed = a_.handle(kFirst, TakeBackReplyMessage{true});
  heard = deliver();
  const std::vector<std::string> kept(lines.begin(), lines.begin() + 4);
  for (const auto& [side, to] : {std::pair{A, kFirst}, std::pair{B, kSecond}}) {
    const std::vector<Outgoing>& out = side == A ? agreed : heard[B];
    EXPECT_EQ(frameTo(out, to, "take-back-reply")["accept"], true);
    EXPECT_EQ(frameTo(out, to, "record")["lines"], Json(kept));
  }
  EXPECT_EQ(store_.loadGame(game_).game.lines, kept);
}

// Each seat asks through its own server, one after the other or both
// before either hears the other: the next game starts once, and every
// device, on either server, has its seat swapped.
TEST_F(ServerTwoHubsTest, ARematchIsAgreedAcrossServers) {
  for (const bool at_once : {false, true}) {
    SCOPED_TRACE(at_once ? "both at once" : "one after the other");
    // A game of its own for each case (each device leaves the last one).
    length_ = 0;
    open_ = {{"question", "seed"}, {"seat", "first"}};
    startGame();
    play(goldenLines("seed1"));
    ASSERT_EQ(open_, (Json{{"question", "over"}}));
    std::vector<Outgoing> on_a = a_.handle(kFirst, RematchMessage{});
    if (!at_once) {
      EXPECT_EQ(frameTo(deliver()[B], kSecond, "rematch"),
                (Json{{"type", "rematch"}, {"first", true}, {"second", false}}));
    }
    std::vector<Outgoing> on_b = b_.handle(kSecond, RematchMessage{});
    auto heard = deliver();
    on_a.insert(on_a.end(), heard[A].begin(), heard[A].end());
    on_b.insert(on_b.end(), heard[B].begin(), heard[B].end());
    heard = deliver();
    on_a.insert(on_a.end(), heard[A].begin(), heard[A].end());
    on_b.insert(on_b.end(), heard[B].begin(), heard[B].end());
    for (const auto& [out, device, seat] :
         {std::tuple{&on_a, kFirst, "second"}, std::tuple{&on_b, kSecond, "first"}}) {
      EXPECT_EQ(frameTo(*out, device, "next-game")["seat"], seat) << device;
      EXPECT_EQ(frameTo(*out, device, "record")["lines"], Json::array()) << device;
    }
    const StoredGame stored = store_.loadGame(game_).game;
    EXPECT_EQ(stored.round, 1u);
    EXPECT_EQ(stored.first_secret_hash, sha256Hex(second_secret_));
    // Each server seats its device where it now belongs: who was second
    // deals, on B, and A's device hears it as the first seat's.
    EXPECT_EQ(errorCodeTo(a_.handle(kFirst, AnswerMessage{0, "1"}), kFirst), "not-your-turn");
    EXPECT_FALSE(frameTo(b_.handle(kSecond, AnswerMessage{0, "1"}), kSecond, "answer").is_null());
    EXPECT_EQ(frameTo(deliver()[A], kFirst, "answer")["seat"], "first");
  }
}

TEST_F(ServerTwoHubsTest, AServerBehindTheStoreCatchesUpAndStoresNothingTwice) {
  startGame();
  const std::vector<std::string> lines = goldenLines("seed1");
  // A second device of the first seat, on B.
  b_.handle(kStranger, ResumeMessage{game_, Player::First, first_secret_});
  deliver();
  a_.handle(kFirst, AnswerMessage{0, lines[0]});
  bus_.lose();
  // B has not heard: the same answer from its device is refused, and B's
  // devices are brought up to date.
  const std::vector<Outgoing> again = b_.handle(kStranger, AnswerMessage{0, lines[0]});
  EXPECT_EQ(frameTo(again, kStranger, "error")["code"], "stale");
  for (const ConnectionId device : {kStranger, kSecond}) {
    const Json caught_up = frameTo(again, device, "answer");
    EXPECT_EQ(caught_up["index"], 0);
    EXPECT_EQ(caught_up["line"], lines[0]);
  }
  EXPECT_EQ(store_.loadGame(game_).game.lines, (std::vector<std::string>{lines[0]}));
  EXPECT_FALSE(
      frameTo(b_.handle(kStranger, AnswerMessage{1, lines[1]}), kSecond, "answer").is_null());
  deliver();
  EXPECT_EQ(store_.loadGame(game_).game.lines, (std::vector<std::string>{lines[0], lines[1]}));

  // A game whose second seat was taken through A, unheard by B: a device
  // joining on B watches.
  const Json lone = frameTo(b_.handle(10, CreateMessage{"{}"}), 10, "seat");
  deliver();
  a_.handle(11, JoinMessage{lone["game"]});
  bus_.lose();
  EXPECT_EQ(frameTo(b_.handle(12, JoinMessage{lone["game"]}), 12, "seat")["seat"], "watcher");
}

TEST_F(ServerTwoHubsTest, AfterLostEventsAReconnectedServerCatchesUp) {
  startGame();
  const std::vector<std::string> lines = goldenLines("seed1");
  play({lines[0]});
  // An answer through A, unheard by B.
  a_.handle(kFirst, AnswerMessage{1, "x"});
  bus_.lose();
  std::vector<Outgoing> caught_up = b_.reconnected();
  EXPECT_EQ(frameTo(caught_up, kSecond, "answer")["line"], "x");
  deliver();

  // A take-back agreed through A, unheard by B.
  a_.handle(kFirst, AnswerMessage{2, lines[1]});
  deliver();
  b_.handle(kSecond, AnswerMessage{3, lines[2]});
  deliver();
  b_.handle(kSecond, TakeBackMessage{4});
  deliver();
  a_.handle(kFirst, TakeBackReplyMessage{true});
  bus_.lose();
  caught_up = b_.reconnected();
  EXPECT_EQ(frameTo(caught_up, kSecond, "record")["lines"], Json::array({lines[0], "x", lines[1]}));
  EXPECT_TRUE(b_.reconnected().empty()) << "nothing more to catch up";
}

// A's line is committed after B, coming back, looked at the record and
// announced that it did; A, hearing that, catches up before the line's
// outcome comes. B must still hear of the line.
TEST(ServerQueuedTwoHubsTest, ALineAReloadBroughtInIsStillAnnounced) {
  MemoryStore store;
  MemoryBus bus;
  HeldLines queued;
  GameHub a{store, {}, &bus, &queued};
  GameHub b{store, {}, &bus};
  std::array<std::vector<Outgoing>, 2> heard;
  for (GameHub* hub : {&a, &b}) {
    bus.subscribe([&heard, hub, side = std::size_t{hub == &a ? 0u : 1u}](const BusEvent& event) {
      const std::vector<Outgoing> frames = hub->receive(event);
      heard[side].insert(heard[side].end(), frames.begin(), frames.end());
    });
  }
  const std::string game = frameTo(a.handle(kFirst, CreateMessage{"{}"}), kFirst, "seat")["game"];
  b.handle(kSecond, JoinMessage{game});
  bus.deliver();

  a.handle(kFirst, AnswerMessage{0, "1"});
  EXPECT_TRUE(b.reconnected().empty()) << "nothing stored yet";
  ASSERT_EQ(queued.waiting.size(), 1u);
  const StoreStatus status = store.appendLines(queued.waiting).at(0);
  heard = {};
  bus.deliver();
  EXPECT_EQ(frameTo(heard[0], kFirst, "answer")["line"], "1") << "A caught up";
  EXPECT_TRUE(a.stored({queued.waiting.at(0), status, ""}).empty()) << "and says it once";
  heard = {};
  bus.deliver();
  EXPECT_EQ(frameTo(heard[1], kSecond, "answer")["line"], "1");
}

// While the bus is down, B takes a move back and the record grows again to
// the length A knows, with other lines: an answer through A, which still
// holds the copy from before, is checked against the wrong position, so it
// must not be stored.
TEST_F(ServerTwoHubsTest, AnAnswerCheckedAgainstACopyFromBeforeATakeBackIsRefused) {
  startGame();
  constexpr ConnectionId kSecondOnA = kStranger;
  constexpr ConnectionId kFirstOnB = 10;
  a_.handle(kSecondOnA, ResumeMessage{game_, Player::Second, second_secret_});
  b_.handle(kFirstOnB, ResumeMessage{game_, Player::First, first_secret_});
  deliver();
  const std::vector<std::string> lines = goldenLines("seed1");
  play({lines[0], lines[1], lines[2], lines[3]});

  b_.handle(kSecond, TakeBackMessage{4});
  bus_.lose();
  b_.handle(kFirstOnB, TakeBackReplyMessage{true});
  bus_.lose();
  // Second's move again, after a line that answers nothing.
  b_.handle(kSecond, AnswerMessage{2, "x"});
  b_.handle(kSecond, AnswerMessage{3, lines[2]});
  bus_.lose();
  const std::vector<std::string> record{lines[0], lines[1], "x", lines[2]};
  ASSERT_EQ(store_.loadGame(game_).game.lines, record);

  // To A, Second is still to answer at line 4; in truth First is.
  const std::vector<Outgoing> out = a_.handle(kSecondOnA, AnswerMessage{4, lines[4]});
  EXPECT_EQ(frameTo(out, kSecondOnA, "error")["code"], "stale");
  for (const ConnectionId device : {kFirst, kSecondOnA}) {
    const Json caught_up = frameTo(out, device, "record");
    EXPECT_EQ(caught_up["lines"], Json(record));
    EXPECT_EQ(caught_up["open"]["seat"], "first");
  }
  EXPECT_EQ(store_.loadGame(game_).game.lines, record);
}

}  // namespace
}  // namespace pelsor::server
