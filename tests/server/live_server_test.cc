// The built pelsor-server, started on a free port with a scratch database
// and site, spoken to over the loopback as a page would.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "server/file_faults.h"
#include "server/postgres_cluster.h"
#include "server/secrets.h"
#include "server/web_socket_client.h"
#include "test_data.h"

namespace pelsor::server {
namespace {

using Json = nlohmann::json;
using testing::WebSocketClient;
namespace fs = std::filesystem;

std::vector<std::string> goldenLines(const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream stream(pelsor::testing::readDataFile(name + ".in"));
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A scratch folder per test: the site, a file beside it that must never be
// served, and the database.
class Scratch {
 public:
  Scratch() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(PELSOR_SCRATCH_DIR) / (std::string("live.") + test->name());
    fs::remove_all(root_);
    fs::create_directories(site() / "icons");
    std::ofstream(site() / "index.html") << "<!doctype html><title>pelsor</title>\n";
    std::ofstream(site() / "page.js") << "void 0;\n";
    std::ofstream(site() / "manifest.webmanifest") << "{}\n";
    std::ofstream(root_ / "secret.txt") << "never served\n";
    fs::create_symlink(root_ / "secret.txt", site() / "link.txt");
  }
  ~Scratch() { fs::remove_all(root_); }

  fs::path site() const { return root_ / "site"; }
  fs::path database() const { return root_ / "games.sqlite3"; }
  fs::path log() const { return root_ / "server.log"; }

 private:
  fs::path root_;
};

// The server as a child process, its standard error in a file.
class ServerProcess {
 public:
  // On the scratch folder's SQLite file, or on `database`, with `options`
  // besides, and at most `open_files` descriptors where not 0.
  explicit ServerProcess(const Scratch& scratch, const std::string& database = {},
                         const std::vector<std::string>& options = {}, rlim_t open_files = 0)
      : log_(scratch.log()) {
    const std::size_t log_start = readFile(log_).size();
    std::vector<std::string> arguments{
        PELSOR_SERVER_BINARY, "--listen=127.0.0.1:0", "--site=" + scratch.site().string(),
        "--database=" + (database.empty() ? scratch.database().string() : database)};
    arguments.insert(arguments.end(), options.begin(), options.end());
    pid_ = fork();
    if (pid_ == 0) {
      if (open_files != 0) {
        const rlimit limit{open_files, open_files};
        setrlimit(RLIMIT_NOFILE, &limit);
      }
      const int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      dup2(log, STDERR_FILENO);
      std::vector<char*> argv;
      for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::regex listening(R"(listening on http://127\.0\.0\.1:(\d+))");
    while (std::chrono::steady_clock::now() < deadline) {
      // The log goes on from earlier runs on the same scratch folder.
      const std::string text = readFile(log_).substr(std::min(log_start, readFile(log_).size()));
      std::smatch match;
      if (std::regex_search(text, match, listening)) {
        port_ = static_cast<std::uint16_t>(std::stoi(match[1]));
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~ServerProcess() { stop(SIGTERM); }

  std::uint16_t port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Sends the signal and waits; the exit status, or -1 for a signal.
  int stop(int signal) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    return wait();
  }
  void signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
  }
  // Waits for the server to exit: its exit status, or -1 for a signal.
  int wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  fs::path log_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

// Two devices in one game, each seated.
struct Table {
  WebSocketClient first;
  WebSocketClient second;
  std::string game;
  std::string first_secret;
  std::string second_secret;
  std::size_t length = 0;
  Json open = {{"question", "seed"}, {"seat", "first"}};
};

// The second device through `other`, where given: another server on the
// same database.
void seat(Table& table, const ServerProcess& server, const ServerProcess* other = nullptr) {
  const ServerProcess& second_server = other != nullptr ? *other : server;
  ASSERT_EQ(table.first.connect(server.port(), server.origin()), 101);
  ASSERT_EQ(table.second.connect(second_server.port(), second_server.origin()), 101);
  table.first.send({{"type", "create"}, {"options", Json::object()}});
  const auto seat = table.first.receiveType("seat");
  ASSERT_TRUE(seat);
  table.game = (*seat)["game"];
  table.first_secret = (*seat)["secret"];
  table.second.send({{"type", "join"}, {"game", table.game}});
  const auto second = table.second.receiveType("seat");
  ASSERT_TRUE(second);
  table.second_secret = (*second)["secret"];
  // The first device hears the second seat arrive.
  for (;;) {
    const auto presence = table.first.receiveType("presence");
    ASSERT_TRUE(presence);
    if ((*presence)["second"] == true) break;
  }
}

// What a device hears of the answer at `index`, the line and the question
// it leaves open: its own frame, or a whole record that holds it (a server
// that reloads the game, its bus back, sends the record instead).
std::optional<std::pair<Json, Json>> heardAnswer(WebSocketClient& device, std::size_t index) {
  for (;;) {
    const std::optional<Json> frame = device.receive();
    if (!frame) return std::nullopt;
    const Json& type = (*frame)["type"];
    if (type == "answer" && (*frame)["index"] == index) {
      return std::pair{(*frame)["line"], (*frame)["open"]};
    }
    if (type == "record" && (*frame)["lines"].size() == index + 1) {
      return std::pair{(*frame)["lines"][index], (*frame)["open"]};
    }
  }
}

// Plays lines from whichever seat is to answer, checking that both devices
// hear each answer.
void play(Table& table, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (table.open["question"] == "over") return;
    const bool first = table.open["seat"] == "first";
    WebSocketClient& mover = first ? table.first : table.second;
    WebSocketClient& other = first ? table.second : table.first;
    mover.send({{"type", "answer"}, {"index", table.length}, {"line", line}});
    const auto mine = heardAnswer(mover, table.length);
    const auto theirs = heardAnswer(other, table.length);
    ASSERT_TRUE(mine && theirs) << line;
    EXPECT_EQ(*mine, *theirs);
    EXPECT_EQ(mine->first, line);
    table.open = mine->second;
    ++table.length;
  }
}

// The record as a freshly resumed device receives it.
Json recordSeenBy(const ServerProcess& server, const std::string& game, const std::string& seat,
                  const std::string& secret) {
  WebSocketClient device;
  EXPECT_EQ(device.connect(server.port(), server.origin()), 101);
  device.send({{"type", "resume"}, {"game", game}, {"seat", seat}, {"secret", secret}});
  const auto record = device.receiveType("record");
  return record ? *record : Json();
}

TEST(ServerLiveTest, TwoDevicesPlayAGameAndTheSiteIsServed) {
  Scratch scratch;
  ServerProcess server(scratch);
  ASSERT_NE(server.port(), 0) << readFile(scratch.log());

  struct Request {
    std::string target;
    int status;
    std::string content_type;
  };
  const Request requests[] = {
      {"/health", 200, "text/plain; charset=utf-8"},
      {"/api/about", 200, "application/json"},
      {"/", 200, "text/html; charset=utf-8"},
      {"/?game=0123456789abcdef0123456789abcdef&lang=en", 200, "text/html; charset=utf-8"},
      {"/page.js", 200, "text/javascript; charset=utf-8"},
      {"/manifest.webmanifest", 200, "application/manifest+json"},
      {"/missing.png", 404, ""},
      {"/icons", 404, ""},
  };
  for (const Request& request : requests) {
    const testing::HttpReply reply = testing::httpGet(server.port(), request.target);
    EXPECT_EQ(reply.status, request.status) << request.target;
    if (!request.content_type.empty()) {
      EXPECT_EQ(reply.content_type, request.content_type) << request.target;
    }
  }
  EXPECT_EQ(testing::httpGet(server.port(), "/health").body, "ok");
  EXPECT_EQ(Json::parse(testing::httpGet(server.port(), "/api/about").body),
            (Json{{"server", "pelsor-server"}, {"version", PELSOR_VERSION}, {"protocol", 1}}));
  EXPECT_EQ(testing::httpGet(server.port(), "/", "HEAD").status, 200);
  EXPECT_EQ(testing::httpGet(server.port(), "/", "POST").status, 405);

  Table table;
  seat(table, server);
  play(table, goldenLines("seed1"));
  EXPECT_EQ(table.open, (Json{{"question", "over"}}));
  table.first.send({{"type", "answer"}, {"index", table.length}, {"line", "1"}});
  EXPECT_EQ((*table.first.receiveType("error"))["code"], "game-over");
  const std::string log = readFile(scratch.log());
  EXPECT_NE(log.find("game " + gameTag(table.game) + " over"), std::string::npos) << log;
  EXPECT_NE(log.find("client=127.0.0.1"), std::string::npos) << log;
  for (const std::string& secret : {table.game, table.first_secret, table.second_secret}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << "a secret in the log: " << secret;
  }
}

TEST(ServerLiveTest, BadInputsChangeNothing) {
  Scratch scratch;
  ServerProcess server(scratch);
  ASSERT_NE(server.port(), 0) << readFile(scratch.log());
  Table table;
  seat(table, server);
  const std::vector<std::string> lines = goldenLines("seed1");
  play(table, {lines[0], lines[1], lines[2]});
  const Json before = recordSeenBy(server, table.game, "first", table.first_secret);
  EXPECT_EQ(testing::upgradeStatus(server.port(), server.origin()), 101);

  // Refused upgrades.
  const std::vector<std::string> origins{
      "", "http://evil.invalid", "https://127.0.0.1:1",
      "http://127.0.0.1:" + std::to_string(server.port()) + ".evil.invalid"};
  for (const std::string& origin : origins) {
    EXPECT_EQ(testing::upgradeStatus(server.port(), origin), 403) << origin;
  }

  // Frames refused with an error, the connection kept.
  struct Refusal {
    std::string frame;
    bool binary;
    std::string code;
  };
  const Refusal refusals[] = {
      {"not json", false, "bad-frame"},
      {R"({"type":"ping"})", true, "bad-frame"},
      {R"({"type":"answer","index":"3"})", false, "bad-frame"},
      {R"({"type":"join","game":"ffffffffffffffffffffffffffffffff"})", false, "unknown-game"},
      {R"({"type":"resume","game":")" + table.game +
           R"(","seat":"first","secret":"00000000000000000000000000000000"})",
       false, "bad-secret"},
      {R"({"type":"rematch"})", false, "no-seat"},
      {R"({"type":"answer","index":3,"line":"1"})", false, "no-seat"},
  };
  WebSocketClient raw;
  ASSERT_EQ(raw.connect(server.port(), server.origin()), 101);
  for (const Refusal& refusal : refusals) {
    ASSERT_TRUE(refusal.binary ? raw.sendBinary(refusal.frame) : raw.sendText(refusal.frame));
    const auto error = raw.receive();
    ASSERT_TRUE(error) << refusal.frame;
    EXPECT_EQ((*error)["type"], "error") << refusal.frame;
    EXPECT_EQ((*error)["code"], refusal.code) << refusal.frame;
  }
  // Seated devices out of turn and with a stale index.
  table.second.send({{"type", "answer"}, {"index", table.length}, {"line", "1"}});
  EXPECT_EQ((*table.second.receiveType("error"))["code"], "not-your-turn");
  table.first.send({{"type", "answer"}, {"index", 0}, {"line", "1"}});
  EXPECT_EQ((*table.first.receiveType("error"))["code"], "stale");

  // Closed: a frame over the limit, and a flood.
  WebSocketClient too_big;
  ASSERT_EQ(too_big.connect(server.port(), server.origin()), 101);
  too_big.sendText(R"({"type":"ping","pad":")" + std::string(5000, 'x') + "\"}");
  EXPECT_FALSE(too_big.receive());
  EXPECT_EQ(too_big.closeCode(), 1009);
  WebSocketClient flood;
  ASSERT_EQ(flood.connect(server.port(), server.origin()), 101);
  for (int i = 0; i < 200; ++i) {
    if (!flood.sendText(R"({"type":"ping"})")) break;
  }
  while (flood.receive()) {
  }
  EXPECT_EQ(flood.closeCode(), 1008);

  // Paths out of the site, in every spelling.
  struct Path {
    std::string target;
    int status;
  };
  const Path paths[] = {
      {"/../secret.txt", 400},
      {"/%2e%2e/secret.txt", 400},
      {"/%2E%2E%2Fsecret.txt", 400},
      {"/icons/../../secret.txt", 400},
      {"/link.txt", 404},
      {"/index.html%00.png", 400},
      {"/..%5csecret.txt", 400},
      {"/%zz", 400},
      {"secret.txt", 400},
  };
  for (const Path& path : paths) {
    const testing::HttpReply reply = testing::httpGet(server.port(), path.target);
    EXPECT_EQ(reply.status, path.status) << path.target;
    EXPECT_EQ(reply.body.find("never served"), std::string::npos) << path.target;
  }

  EXPECT_EQ(recordSeenBy(server, table.game, "first", table.first_secret), before);
  EXPECT_EQ(testing::httpGet(server.port(), "/health").status, 200);
}

TEST(ServerLiveTest, AKilledServerKeepsEveryAcknowledgedLine) {
  Scratch scratch;
  const std::vector<std::string> lines = goldenLines("seed1");
  Table table;
  {
    ServerProcess server(scratch);
    ASSERT_NE(server.port(), 0) << readFile(scratch.log());
    seat(table, server);
    play(table, std::vector<std::string>(lines.begin(), lines.begin() + 6));
    EXPECT_EQ(server.stop(SIGKILL), -1);
  }
  ServerProcess restarted(scratch);
  ASSERT_NE(restarted.port(), 0) << readFile(scratch.log());
  const Json record = recordSeenBy(restarted, table.game, "second", table.second_secret);
  EXPECT_EQ(record["lines"], Json(std::vector<std::string>(lines.begin(), lines.begin() + 6)));
  EXPECT_EQ(record["open"], table.open);

  Table resumed;
  resumed.game = table.game;
  resumed.length = table.length;
  resumed.open = table.open;
  ASSERT_EQ(resumed.first.connect(restarted.port(), restarted.origin()), 101);
  ASSERT_EQ(resumed.second.connect(restarted.port(), restarted.origin()), 101);
  resumed.first.send({{"type", "resume"},
                      {"game", table.game},
                      {"seat", "first"},
                      {"secret", table.first_secret}});
  resumed.second.send({{"type", "resume"},
                       {"game", table.game},
                       {"seat", "second"},
                       {"secret", table.second_secret}});
  ASSERT_TRUE(resumed.first.receiveType("record"));
  ASSERT_TRUE(resumed.second.receiveType("record"));
  play(resumed, std::vector<std::string>(lines.begin() + 6, lines.end()));
  EXPECT_EQ(resumed.open, (Json{{"question", "over"}}));
  EXPECT_EQ(restarted.stop(SIGTERM), 0);
}

bool logHolds(const Scratch& scratch, const std::string& text);

// Whether /health comes to answer `status` within a generous while.
bool healthBecomes(const ServerProcess& server, int status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (testing::httpGet(server.port(), "/health").status == status) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Ways the database stops taking writes under a running server.
struct LiveFault {
  const char* name;
  // Breaks the database `file`; empty, or why it cannot here.
  std::function<std::string(const fs::path& file)> cause;
  // Undoes it; nothing where nothing can.
  std::function<void(const fs::path& file)> mend;
  const char* logged;  // the reason the log gives
  bool small_file_system = false;
};

void PrintTo(const LiveFault& fault, std::ostream* out) { *out << fault.name; }

class ServerLiveFaultTest : public ::testing::TestWithParam<LiveFault> {};

// The database stops taking writes mid-game: /health answers 503, an
// answer and a new game are refused as `unavailable` with the reason in
// the log, and the other device hears of no answer; once mended, /health
// answers 200 and the game goes on, and a server started afresh on the
// database holds every line acknowledged, and no other.
TEST_P(ServerLiveFaultTest, HealthSaysSoAndNothingUnstoredIsAcknowledged) {
  const LiveFault& fault = GetParam();
  Scratch scratch;
  const fs::path folder = scratch.site().parent_path() / "db";
  std::optional<pelsor::testing::SmallFileSystem> small;
  if (fault.small_file_system) {
    small.emplace(folder, 1024 * 1024);
    if (!small->unavailable().empty()) GTEST_SKIP() << small->unavailable();
  }
  fs::create_directories(folder);
  const fs::path database = folder / "games.sqlite3";
  const std::vector<std::string> lines = goldenLines("seed1");
  Table table;
  {
    ServerProcess server(scratch, database.string());
    ASSERT_NE(server.port(), 0) << readFile(scratch.log());
    seat(table, server);
    play(table, std::vector<std::string>(lines.begin(), lines.begin() + 3));
    EXPECT_EQ(testing::httpGet(server.port(), "/health").status, 200);

    if (small) {
      small->fill();
    } else if (const std::string why = fault.cause(database); !why.empty()) {
      GTEST_SKIP() << why;
    }
    EXPECT_TRUE(healthBecomes(server, 503)) << readFile(scratch.log());
    const bool first = table.open["seat"] == "first";
    WebSocketClient& mover = first ? table.first : table.second;
    WebSocketClient& other = first ? table.second : table.first;
    mover.send({{"type", "answer"}, {"index", table.length}, {"line", lines[table.length]}});
    const auto refused = mover.receive();
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["type"], "error") << *refused;
    EXPECT_EQ((*refused)["code"], "unavailable") << *refused;
    other.send({{"type", "ping"}});
    const auto heard = other.receive();
    ASSERT_TRUE(heard);
    EXPECT_EQ((*heard)["type"], "pong") << "the other device heard " << *heard;
    WebSocketClient creator;
    ASSERT_EQ(creator.connect(server.port(), server.origin()), 101);
    creator.send({{"type", "create"}, {"options", Json::object()}});
    EXPECT_EQ((*creator.receiveType("error"))["code"], "unavailable");
    EXPECT_NE(readFile(scratch.log()).find(fault.logged), std::string::npos)
        << readFile(scratch.log());
    // A balancer probing through the outage adds no line per probe.
    const auto healthLines = [&] {
      const std::string log = readFile(scratch.log());
      std::size_t count = 0;
      for (std::size_t at = 0; (at = log.find("health check:", at)) != std::string::npos; ++at) {
        ++count;
      }
      return count;
    };
    const std::size_t said = healthLines();
    for (int probe = 0; probe < 10; ++probe) {
      EXPECT_EQ(testing::httpGet(server.port(), "/health").status, 503);
    }
    EXPECT_EQ(healthLines(), said) << readFile(scratch.log());
    if (!fault.mend && !small) return;

    if (small) {
      small->empty();
    } else {
      fault.mend(database);
    }
    EXPECT_TRUE(healthBecomes(server, 200)) << readFile(scratch.log());
    EXPECT_TRUE(logHolds(scratch, "health check: the store takes moves again"));
    play(table, std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(table.length),
                                         lines.begin() + 6));
    EXPECT_EQ(table.length, 6u);
    EXPECT_EQ(server.stop(SIGKILL), -1);
  }
  ServerProcess restarted(scratch, database.string());
  ASSERT_NE(restarted.port(), 0) << readFile(scratch.log());
  EXPECT_EQ(recordSeenBy(restarted, table.game, "first", table.first_secret)["lines"],
            Json(std::vector<std::string>(lines.begin(), lines.begin() + 6)));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ServerLiveFaultTest,
    ::testing::Values(LiveFault{"FolderRemoved",
                                [](const fs::path& file) {
                                  fs::remove_all(file.parent_path());
                                  return std::string();
                                },
                                {},
                                "is gone"},
                      LiveFault{"FileReadOnly", pelsor::testing::makeReadOnly,
                                pelsor::testing::makeWritable, "cannot be written"},
                      LiveFault{"DiskFull", {}, {}, "database or disk is full", true}),
    [](const ::testing::TestParamInfo<LiveFault>& fault) { return std::string(fault.param.name); });

// Resumes both seats of `table` on `server`, where the game stands.
void resume(Table& table, const ServerProcess& server) {
  ASSERT_EQ(table.first.connect(server.port(), server.origin()), 101);
  ASSERT_EQ(table.second.connect(server.port(), server.origin()), 101);
  table.first.send({{"type", "resume"},
                    {"game", table.game},
                    {"seat", "first"},
                    {"secret", table.first_secret}});
  table.second.send({{"type", "resume"},
                     {"game", table.game},
                     {"seat", "second"},
                     {"secret", table.second_secret}});
  ASSERT_TRUE(table.first.receiveType("record"));
  ASSERT_TRUE(table.second.receiveType("record"));
}

// On PostgreSQL: the database restarted mid-game (the server says it is
// unavailable meanwhile, stores nothing, and carries on), then the server
// killed and another started on the same database, which finishes the
// game exactly.
TEST(ServerLiveTest, OnPostgresTheGameOutlivesTheDatabaseAndTheServer) {
  if (!pelsor::testing::PostgresCluster::programs()) GTEST_SKIP() << "PostgreSQL is not installed";
  pelsor::testing::PostgresCluster cluster;
  ASSERT_TRUE(cluster.running()) << cluster.error();
  Scratch scratch;
  const std::vector<std::string> lines = goldenLines("seed1");
  Table table;
  {
    ServerProcess server(scratch, cluster.uri());
    ASSERT_NE(server.port(), 0) << readFile(scratch.log());
    seat(table, server);
    play(table, std::vector<std::string>(lines.begin(), lines.begin() + 4));

    ASSERT_TRUE(cluster.stop());
    EXPECT_EQ(testing::httpGet(server.port(), "/health").status, 503);
    const bool first = table.open["seat"] == "first";
    WebSocketClient& mover = first ? table.first : table.second;
    mover.send({{"type", "answer"}, {"index", table.length}, {"line", lines[4]}});
    EXPECT_EQ((*mover.receiveType("error"))["code"], "unavailable");

    ASSERT_TRUE(cluster.start()) << cluster.error();
    EXPECT_EQ(testing::httpGet(server.port(), "/health").status, 200);
    play(table, std::vector<std::string>(lines.begin() + 4, lines.begin() + 8));
    EXPECT_EQ(server.stop(SIGKILL), -1);
  }
  ServerProcess other(scratch, cluster.uri());
  ASSERT_NE(other.port(), 0) << readFile(scratch.log());
  Table resumed;
  resumed.game = table.game;
  resumed.first_secret = table.first_secret;
  resumed.second_secret = table.second_secret;
  resumed.length = table.length;
  resumed.open = table.open;
  resume(resumed, other);
  play(resumed, std::vector<std::string>(lines.begin() + 8, lines.end()));
  EXPECT_EQ(resumed.open, (Json{{"question", "over"}}));
  // Every line up to the end; each device answers its own closing wait.
  EXPECT_EQ(recordSeenBy(other, table.game, "first", table.first_secret)["lines"],
            Json(std::vector<std::string>(
                lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(resumed.length))));
}

// Runs one statement on the cluster; whether it succeeded.
bool runSql(const pelsor::testing::PostgresCluster& cluster, const std::string& sql) {
  pg_conn* connection = PQconnectdb(cluster.uri().c_str());
  pg_result* result = PQexec(connection, sql.c_str());
  const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
  PQclear(result);
  PQfinish(connection);
  return ok;
}

// Two servers on one database: the first seat plays through one, the
// second through the other, and each device hears the other's moves; the
// servers' bus connections are cut mid-game and the game catches up.
TEST(ServerLiveTest, TwoServersOnOneDatabasePlayOneGame) {
  if (!pelsor::testing::PostgresCluster::programs()) GTEST_SKIP() << "PostgreSQL is not installed";
  pelsor::testing::PostgresCluster cluster;
  ASSERT_TRUE(cluster.running()) << cluster.error();
  Scratch scratch;
  ServerProcess one(scratch, cluster.uri());
  ASSERT_NE(one.port(), 0) << readFile(scratch.log());
  ServerProcess two(scratch, cluster.uri());
  ASSERT_NE(two.port(), 0) << readFile(scratch.log());
  const std::vector<std::string> lines = goldenLines("seed1");
  Table table;
  seat(table, one, &two);
  play(table, std::vector<std::string>(lines.begin(), lines.begin() + 6));

  // Moves made while a bus listens again, or before it does, reach the
  // other device all the same.
  ASSERT_TRUE(runSql(cluster,
                     "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                     "WHERE application_name = 'pelsor-server bus'"));
  play(table, std::vector<std::string>(lines.begin() + 6, lines.end()));
  EXPECT_EQ(table.open, (Json{{"question", "over"}}));
  const Json record(std::vector<std::string>(
      lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(table.length)));
  EXPECT_EQ(recordSeenBy(one, table.game, "second", table.second_secret)["lines"], record);
  EXPECT_EQ(recordSeenBy(two, table.game, "first", table.first_secret)["lines"], record);
  EXPECT_NE(readFile(scratch.log()).find("bus: listening again"), std::string::npos);
}

// HAProxy, from the example configuration with this test's ports, in the
// foreground; its output in a file.
class Balancer {
 public:
  // Where haproxy is installed; nothing where it is not (the test skips).
  static std::optional<fs::path> program() {
    for (const char* folder : {"/usr/sbin", "/usr/local/sbin", "/usr/bin"}) {
      if (fs::exists(fs::path(folder) / "haproxy")) return fs::path(folder) / "haproxy";
    }
    return std::nullopt;
  }

  Balancer(const fs::path& folder, const std::vector<const ServerProcess*>& servers)
      : port_(freePort()) {
    std::string config = readFile(fs::path(PELSOR_SOURCE_DIR) / "packaging/haproxy/pelsor.cfg");
    // Every place a setting appears, the comments' examples too.
    const auto replace = [&config](const std::string& from, const std::string& to) {
      std::size_t at = config.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      for (; at != std::string::npos; at = config.find(from, at + to.size())) {
        config.replace(at, from.size(), to);
      }
    };
    replace("bind *:80", "bind 127.0.0.1:" + std::to_string(port_));
    // A Unix socket's path is short: a folder of its own in /tmp.
    char socket_folder[] = "/tmp/pelsor-haproxy-XXXXXX";
    if (mkdtemp(socket_folder) != nullptr) socket_folder_ = socket_folder;
    replace("/run/haproxy/admin.sock", (socket_folder_ / "admin.sock").string());
    for (std::size_t at = 0; at < servers.size(); ++at) {
      replace("127.0.0.1:" + std::to_string(8081 + at),
              "127.0.0.1:" + std::to_string(servers[at]->port()));
    }
    const fs::path file = folder / "haproxy.cfg";
    std::ofstream(file) << config;
    const std::string log = (folder / "haproxy.log").string();
    const std::string haproxy = program()->string();
    pid_ = fork();
    if (pid_ == 0) {
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      execl(haproxy.c_str(), haproxy.c_str(), "-db", "-f", file.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Balancer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    if (!socket_folder_.empty()) fs::remove_all(socket_folder_);
  }

  std::uint16_t port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Whether every server is up behind it, within a generous while.
  bool ready() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int healthy_in_a_row = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      healthy_in_a_row =
          testing::httpGet(port_, "/health").status == 200 ? healthy_in_a_row + 1 : 0;
      // Each request may go to another server.
      if (healthy_in_a_row == 6) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  static std::uint16_t freePort() {
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor acceptor(
        context, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
  }

  std::uint16_t port_;
  fs::path socket_folder_;
  pid_t pid_ = -1;
};

// One game through the balancer, and the lines it is to end with.
struct BalancedGame {
  Table table;
  std::vector<std::string> lines;
};

struct Resumed {
  Json record;               // null if none came
  bool reconnected = false;  // its connection was gone
};

// Opens `device` through the balancer again if its connection is gone,
// then resumes its seat.
Resumed resumeThrough(const Balancer& balancer, WebSocketClient& device, const std::string& game,
                      const std::string& seat, const std::string& secret) {
  Resumed resumed;
  device.send({{"type", "ping"}});
  if (!device.receiveType("pong")) {
    resumed.reconnected = true;
    EXPECT_EQ(device.connect(balancer.port(), balancer.origin()), 101);
  }
  device.send({{"type", "resume"}, {"game", game}, {"seat", seat}, {"secret", secret}});
  const auto record = device.receiveType("record");
  if (record) resumed.record = *record;
  return resumed;
}

// PostgreSQL, three servers and HAProxy with the example configuration:
// games played through the balancer, one server killed while every game
// has an answer in flight; the devices that lose their server reconnect
// through the balancer and resume; every game ends with its exact record,
// no acknowledged line lost and none stored twice.
TEST(ServerLiveTest, GamesThroughABalancerSurviveAKilledServer) {
  if (!pelsor::testing::PostgresCluster::programs()) GTEST_SKIP() << "PostgreSQL is not installed";
  if (!Balancer::program()) GTEST_SKIP() << "HAProxy is not installed";
  pelsor::testing::PostgresCluster cluster;
  ASSERT_TRUE(cluster.running()) << cluster.error();
  Scratch scratch;
  std::vector<std::unique_ptr<ServerProcess>> servers;
  for (int count = 0; count < 3; ++count) {
    servers.push_back(std::make_unique<ServerProcess>(scratch, cluster.uri()));
    ASSERT_NE(servers.back()->port(), 0) << readFile(scratch.log());
  }
  const fs::path folder = scratch.site().parent_path();
  Balancer balancer(folder, {servers[0].get(), servers[1].get(), servers[2].get()});
  ASSERT_TRUE(balancer.ready()) << readFile(folder / "haproxy.log");

  // The golden games for two people that run past the kill, each twice.
  std::deque<BalancedGame> games;
  for (const char* name : {"seed1", "draw", "negative", "second_wins", "ends_on_second"}) {
    for (int copy = 0; copy < 2; ++copy) games.emplace_back().lines = goldenLines(name);
  }
  for (BalancedGame& game : games) {
    ASSERT_EQ(game.table.first.connect(balancer.port(), balancer.origin()), 101);
    ASSERT_EQ(game.table.second.connect(balancer.port(), balancer.origin()), 101);
    game.table.first.send({{"type", "create"}, {"options", Json::object()}});
    const auto seat = game.table.first.receiveType("seat");
    ASSERT_TRUE(seat);
    game.table.game = (*seat)["game"];
    game.table.first_secret = (*seat)["secret"];
    game.table.second.send({{"type", "join"}, {"game", game.table.game}});
    const auto second = game.table.second.receiveType("seat");
    ASSERT_TRUE(second);
    game.table.second_secret = (*second)["secret"];
  }
  constexpr std::size_t kLinesBeforeTheKill = 5;
  for (BalancedGame& game : games) {
    play(game.table,
         std::vector<std::string>(game.lines.begin(), game.lines.begin() + kLinesBeforeTheKill));
    ASSERT_EQ(game.table.length, kLinesBeforeTheKill);
  }

  // Every game's mover sends its next line; the first server dies at once.
  for (BalancedGame& game : games) {
    WebSocketClient& mover =
        game.table.open["seat"] == "first" ? game.table.first : game.table.second;
    mover.send({{"type", "answer"},
                {"index", game.table.length},
                {"line", game.lines[game.table.length]}});
  }
  EXPECT_EQ(servers[0]->stop(SIGKILL), -1);

  bool lost_their_server = false;
  for (BalancedGame& game : games) {
    Table& table = game.table;
    WebSocketClient& mover = table.open["seat"] == "first" ? table.first : table.second;
    // Acknowledged or not, as the kill fell.
    const auto acknowledged = mover.receiveType("answer");
    const Resumed first_seat =
        resumeThrough(balancer, table.first, table.game, "first", table.first_secret);
    const Resumed second_seat =
        resumeThrough(balancer, table.second, table.game, "second", table.second_secret);
    lost_their_server = lost_their_server || first_seat.reconnected || second_seat.reconnected;
    const Json& first = first_seat.record;
    const Json& second = second_seat.record;
    ASSERT_FALSE(first.is_null());
    EXPECT_EQ(first, second) << "both devices see the stored record";
    const std::vector<std::string> stored = first["lines"];
    const std::vector<std::string> expected(
        game.lines.begin(), game.lines.begin() + static_cast<std::ptrdiff_t>(stored.size()));
    EXPECT_EQ(stored, expected) << "nothing stored twice, nothing out of place";
    if (acknowledged) {
      EXPECT_EQ(stored.size(), kLinesBeforeTheKill + 1) << "an acknowledged line is kept";
    } else {
      EXPECT_GE(stored.size(), kLinesBeforeTheKill);
    }
    table.length = stored.size();
    table.open = first["open"];
  }
  EXPECT_TRUE(lost_their_server) << "the balancer gave the killed server no device";

  for (BalancedGame& game : games) {
    play(game.table, std::vector<std::string>(
                         game.lines.begin() + static_cast<std::ptrdiff_t>(game.table.length),
                         game.lines.end()));
    EXPECT_EQ(game.table.open, (Json{{"question", "over"}}));
    const Json record =
        resumeThrough(balancer, game.table.first, game.table.game, "first", game.table.first_secret)
            .record;
    EXPECT_EQ(record["lines"],
              Json(std::vector<std::string>(
                  game.lines.begin(),
                  game.lines.begin() + static_cast<std::ptrdiff_t>(game.table.length))));
  }
}

// A raw request's status line's code; 0 when the connection closed unanswered.
int rawStatus(std::uint16_t port, const std::string& request) {
  boost::asio::io_context context;
  boost::asio::ip::tcp::socket socket(context);
  boost::system::error_code error;
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), port}, error);
  if (error) return 0;
  boost::asio::write(socket, boost::asio::buffer(request), error);
  std::string reply;
  char chunk[4096];
  while (reply.find("\r\n") == std::string::npos) {
    const std::size_t got = socket.read_some(boost::asio::buffer(chunk), error);
    if (error) break;
    reply.append(chunk, got);
  }
  static const std::regex status(R"(^HTTP/1\.1 (\d{3}) )");
  std::smatch match;
  return std::regex_search(reply, match, status) ? std::stoi(match[1]) : 0;
}

// Waits, within a generous while, until the log holds `text`.
bool logHolds(const Scratch& scratch, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (readFile(scratch.log()).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(ServerLiveTest, HttpEdgesAreAnsweredAndTheOriginIsTheOneNamed) {
  Scratch scratch;
  ServerProcess server(scratch, {},
                       {"--origin=https://games.example.org/", "--trust-proxy=127.0.0.1"});
  ASSERT_NE(server.port(), 0) << readFile(scratch.log());
  const std::string host = "Host: 127.0.0.1\r\n";
  struct Case {
    std::string request;
    int status;
  };
  const Case cases[] = {
      {"GET / HTTP/1.1\r\n" + host + "\r\n", 200},
      {"GET /" + std::string(100 * 1024, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 414},
      {"GET /" + std::string(5000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 414},
      {"GET / HTTP/1.1\r\n" + host + "X-Big: " + std::string(64 * 1024, 'a') + "\r\n\r\n", 431},
      {"GET / HTTP/1.1\r\n" + host + "Transfer-Encoding: xchunked\r\n\r\n", 501},
      {"GET / HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", 501},
      {"GET / HTTP/1.1\r\n" + host + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\n" + host + "Content-Length: 5000\r\n\r\n", 413},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(rawStatus(server.port(), test.request), test.status) << test.request.substr(0, 80);
  }
  // Only the origin named: the page's own address under a Host that a
  // client chose is not enough.
  EXPECT_EQ(testing::upgradeStatus(server.port(), "https://games.example.org"), 101);
  EXPECT_EQ(testing::upgradeStatus(server.port(), "https://GAMES.example.org"), 101);
  EXPECT_EQ(testing::upgradeStatus(server.port(), server.origin()), 403);
  EXPECT_EQ(testing::upgradeStatus(server.port(), "https://games.example.org.evil.invalid"), 403);
  // Refused again and again from one address: said once.
  EXPECT_TRUE(logHolds(scratch, "WebSocket refused: its origin is not the server's"));
  const std::string refused_once = readFile(scratch.log());
  // From a trusted proxy, the client is the one it names last.
  EXPECT_EQ(
      rawStatus(server.port(), "GET /play HTTP/1.1\r\n" + host +
                                   "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                   "Sec-WebSocket-Version: 13\r\nOrigin: https://evil.invalid\r\n"
                                   "X-Forwarded-For: 203.0.113.9, 198.51.100.7\r\n\r\n"),
      403);
  EXPECT_TRUE(logHolds(scratch,
                       "WebSocket refused: its origin is not the server's "
                       "client=198.51.100.7 proxy=127.0.0.1"));
  const std::string log = readFile(scratch.log());
  const auto count = [](const std::string& text) {
    std::size_t found = 0;
    for (std::size_t at = 0; (at = text.find("its origin is not", at)) != std::string::npos; ++at) {
      ++found;
    }
    return found;
  };
  EXPECT_EQ(count(refused_once), 1u) << refused_once;
  EXPECT_EQ(count(log), 2u) << "another address is said at once: " << log;
  EXPECT_EQ(testing::httpGet(server.port(), "/health").status, 200);
}

// Low limits, and a log in JSON: each limit hit is refused and logged
// with the client's address, once.
TEST(ServerLiveTest, LimitsPerAddressAreHitAndLogged) {
  Scratch scratch;
  ServerProcess server(scratch, {},
                       {"--max-connections-per-address=3", "--max-games-per-address=2",
                        "--max-bad-secrets-per-address=2", "--log-format=json"});
  ASSERT_NE(server.port(), 0) << readFile(scratch.log());
  std::vector<std::unique_ptr<WebSocketClient>> devices;
  for (int open = 0; open < 3; ++open) {
    devices.push_back(std::make_unique<WebSocketClient>());
    ASSERT_EQ(devices.back()->connect(server.port(), server.origin()), 101);
  }
  WebSocketClient refused;
  EXPECT_NE(refused.connect(server.port(), server.origin()), 101);
  EXPECT_TRUE(logHolds(scratch, "connections refused: 3 open from one address"));
  // A connection closed makes room, once the server has seen it go.
  devices.pop_back();
  bool reopened = false;
  for (int attempt = 0; attempt < 100 && !reopened; ++attempt) {
    devices.push_back(std::make_unique<WebSocketClient>());
    reopened = devices.back()->connect(server.port(), server.origin()) == 101;
    if (!reopened) devices.pop_back(), std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(reopened);

  // Games: two, then refused.
  WebSocketClient& maker = *devices[0];
  std::string game;
  for (int made = 0; made < 2; ++made) {
    maker.send({{"type", "create"}, {"options", Json::object()}});
    const auto seat = maker.receiveType("seat");
    ASSERT_TRUE(seat);
    game = (*seat)["game"];
  }
  maker.send({{"type", "create"}, {"options", Json::object()}});
  EXPECT_EQ((*maker.receiveType("error"))["code"], "too-many");

  // Secrets: two wrong ones, then even the right seat is refused a while.
  WebSocketClient& guesser = *devices[1];
  for (int guess = 0; guess < 2; ++guess) {
    guesser.send({{"type", "resume"},
                  {"game", game},
                  {"seat", "first"},
                  {"secret", "0123456789abcdef0123456789abcdef"}});
    EXPECT_EQ((*guesser.receiveType("error"))["code"], "bad-secret");
  }
  guesser.send({{"type", "resume"}, {"game", game}, {"seat", "first"}, {"secret", "x"}});
  EXPECT_EQ((*guesser.receiveType("error"))["code"], "too-many");

  // Gone before the server stops, which would otherwise wait for them to
  // answer its close.
  devices.clear();
  EXPECT_EQ(server.stop(SIGTERM), 0);
  const std::string log = readFile(scratch.log());
  std::istringstream lines(log);
  int games_refused = 0;
  int secrets_refused = 0;
  for (std::string line; std::getline(lines, line);) {
    const Json parsed = Json::parse(line, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << "not one JSON object: " << line;
    const std::string message = parsed["message"];
    if (message.starts_with("games refused") || message.starts_with("secrets refused") ||
        message.starts_with("connections refused")) {
      EXPECT_EQ(parsed["client"], "127.0.0.1") << line;
    }
    games_refused += message.starts_with("games refused: more than 2 made") ? 1 : 0;
    secrets_refused += message.starts_with("secrets refused: more than 2 wrong") ? 1 : 0;
  }
  EXPECT_EQ(games_refused, 1) << log;
  EXPECT_EQ(secrets_refused, 1) << log;
  EXPECT_EQ(log.find(game), std::string::npos) << "a game's id in the log";
}

// A client that sends `join` and reads nothing, its receive buffer made
// small, spoken to over a raw socket: the server closes it once more than
// the cap waits for it.
TEST(ServerLiveTest, ASlowReaderIsClosedAtTheByteCap) {
  Scratch scratch;
  ServerProcess server(scratch, {}, {"--max-queued-bytes=4096"});
  ASSERT_NE(server.port(), 0) << readFile(scratch.log());
  Table table;
  seat(table, server);
  // A long record, so that each join sends many bytes.
  const std::vector<std::string> lines = goldenLines("negative");
  play(table, std::vector<std::string>(lines.begin(), lines.begin() + 30));

  const int raw = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(raw, 0);
  const int small = 1;
  setsockopt(raw, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(server.port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(raw, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string upgrade =
      "GET /play HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
      "\r\nOrigin: " + server.origin() +
      "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  ASSERT_EQ(send(raw, upgrade.data(), upgrade.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(upgrade.size()));
  // A client sends no frame before the server's answer.
  std::string answer;
  char byte = 0;
  while (answer.find("\r\n\r\n") == std::string::npos && recv(raw, &byte, 1, 0) == 1) {
    answer += byte;
  }
  ASSERT_EQ(answer.substr(0, 12), "HTTP/1.1 101") << answer;
  // A masked text frame (the mask all zeros, so the text goes as it is).
  const std::string join = Json{{"type", "join"}, {"game", table.game}}.dump();
  ASSERT_LT(join.size(), 126u);
  std::string frame = "\x81";
  frame += static_cast<char>(0x80 | join.size());
  frame += std::string(4, '\0');
  frame += join;
  // Within the flood gate's rate, until the server gives up on it.
  bool closed = false;
  for (int sent = 0; sent < 1200 && !closed; ++sent) {
    if (send(raw, frame.data(), frame.size(), MSG_NOSIGNAL) < 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(sent < 30 ? 0 : 55));
    closed = readFile(scratch.log()).find("connection closed: it reads none of its frames") !=
             std::string::npos;
  }
  close(raw);
  // A send refused means the server cut the connection, after its line.
  EXPECT_TRUE(logHolds(scratch, "connection closed: it reads none of its frames"))
      << readFile(scratch.log());
  // The players play on.
  play(table, std::vector<std::string>(lines.begin() + 30, lines.begin() + 32));
  EXPECT_EQ(table.length, 32u);
}

// SIGTERM: every WebSocket is closed with 1012, which tells the page to
// come back, and the server exits 0.
TEST(ServerLiveTest, SigtermClosesEveryWebSocketWithServiceRestart) {
  Scratch scratch;
  ServerProcess server(scratch);
  ASSERT_NE(server.port(), 0) << readFile(scratch.log());
  Table table;
  seat(table, server);
  WebSocketClient idle;
  ASSERT_EQ(idle.connect(server.port(), server.origin()), 101);
  server.signal(SIGTERM);
  for (WebSocketClient* device : {&table.first, &table.second, &idle}) {
    while (device->receive()) {
    }
    EXPECT_EQ(device->closeCode(), 1012);
  }
  EXPECT_EQ(server.wait(), 0);
  const std::string log = readFile(scratch.log());
  EXPECT_NE(log.find("stopping: closing 3 WebSockets"), std::string::npos) << log;
  EXPECT_NE(log.find("stopped"), std::string::npos) << log;
}

// Out of descriptors: the server pauses and says so, rather than spin, and
// serves again once connections close.
TEST(ServerLiveTest, OutOfDescriptorsTheServerSaysSoAndRecovers) {
#ifdef PELSOR_SANITIZED
  // The sanitizers' runtime needs a descriptor of its own (a pipe) to check
  // a virtual call's type, and with none left it reports a fault that is
  // not there.
  GTEST_SKIP() << "the sanitizers cannot run with every descriptor taken";
#endif
  Scratch scratch;
  ServerProcess server(scratch, {}, {"--max-connections-per-address=0"}, 40);
  ASSERT_NE(server.port(), 0) << readFile(scratch.log());
  std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> held;
  boost::asio::io_context context;
  for (int count = 0; count < 60; ++count) {
    auto socket = std::make_unique<boost::asio::ip::tcp::socket>(context);
    boost::system::error_code error;
    socket->connect({boost::asio::ip::make_address("127.0.0.1"), server.port()}, error);
    if (!error) held.push_back(std::move(socket));
  }
  EXPECT_TRUE(
      logHolds(scratch, "cannot accept connections: Too many open files (open files limit 40"));
  held.clear();
  int status = 0;
  for (int attempt = 0; attempt < 100 && status != 200; ++attempt) {
    status = testing::httpGet(server.port(), "/health").status;
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(status, 200);
  EXPECT_TRUE(logHolds(scratch, "accepting connections again"));
}

TEST(ServerCommandLineTest, AFailureToStartIsLoggedInTheLogsFormatWithoutPasswords) {
  const std::string database =
      "postgresql://pelsor:userinfo-s3cr3t@/pelsor?host=/nonexistent&password=query-s3cr3t&"
      "sslpassword=ssl-k3y";
  for (const char* format : {"text", "json"}) {
    const auto result = pelsor::testing::runProgram(
        {PELSOR_SERVER_BINARY, "--listen=127.0.0.1:0", "--site=/", "--database=" + database,
         std::string("--log-format=") + format},
        "", std::chrono::seconds(30));
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("cannot open the database postgresql://pelsor:REDACTED@/pelsor"),
              std::string::npos)
        << result.err;
    for (const char* secret : {"userinfo-s3cr3t", "query-s3cr3t", "ssl-k3y"}) {
      EXPECT_EQ(result.err.find(secret), std::string::npos) << result.err;
    }
    if (std::string_view(format) == "text") continue;
    // libpq's reason spans lines; a collector reading JSON still gets one
    // object a line.
    std::istringstream lines(result.err);
    std::string line;
    int objects = 0;
    while (std::getline(lines, line)) {
      EXPECT_TRUE(nlohmann::json::parse(line, nullptr, false).is_object()) << line;
      ++objects;
    }
    EXPECT_EQ(objects, 1) << result.err;
  }
}

TEST(ServerCommandLineTest, OptionsHelpVersionAndFailures) {
  using pelsor::testing::runProgram;
  const auto timeout = std::chrono::seconds(30);
  const auto version = runProgram({PELSOR_SERVER_BINARY, "--version"}, "", timeout);
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out, "pelsor-server " PELSOR_VERSION "\n");
  const auto help = runProgram({PELSOR_SERVER_BINARY, "--help"}, "", timeout);
  EXPECT_EQ(help.exit_status, 0);
  for (const char* option : {"--listen=", "--site=", "--database=", "--origin=", "--trust-proxy=",
                             "--max-connections-per-address=", "--max-games-per-address=",
                             "--max-bad-secrets-per-address=", "--max-queued-bytes=",
                             "--abandon-after=", "--log-format=", "--help", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  struct Case {
    std::vector<std::string> arguments;
    int exit_status;
    const char* says;
  };
  const Case cases[] = {
      {{"--bogus"}, 2, "unknown option"},
      {{"--listen"}, 2, "needs a value"},
      {{"--database="}, 2, "needs a value"},
      {{"--listen=nowhere"}, 2, "HOST:PORT"},
      {{"--listen=127.0.0.1:99999"}, 2, "HOST:PORT"},
      {{"--log-format=xml"}, 2, "text or json"},
      {{"--max-games-per-address=-1"}, 2, "a count"},
      {{"--max-queued-bytes=1k"}, 2, "a count"},
      {{"--abandon-after=30"}, 2, "a duration"},
      {{"--abandon-after=d"}, 2, "a duration"},
      {{"--listen=127.0.0.1:0", "--site=/", "--database=/nonexistent/dir/x.sqlite3"},
       1,
       "cannot open the database"},
  };
  for (const Case& test : cases) {
    pelsor::testing::Command command{PELSOR_SERVER_BINARY};
    command.insert(command.end(), test.arguments.begin(), test.arguments.end());
    const auto result = runProgram(command, "", timeout);
    EXPECT_EQ(result.exit_status, test.exit_status) << test.arguments[0];
    EXPECT_NE(result.err.find(test.says), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

}  // namespace
}  // namespace pelsor::server
