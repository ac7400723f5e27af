// Many games at once through a running pelsor-server, over the loopback:
// pairs of WebSocket connections (Boost.Beast) that each create or join a
// game, all held open, of which the first PLAYED games play a scripted game
// to its end, a share of them per thread, each thread one move at a time.
// Prints the connections held, the games finished, moves a second, the time
// from one device's answer to the other device's copy (median and 99th
// percentile), and the server's resident memory per open game.
//
//   pelsor_server_load PORT SERVER_PID LINES_FILE [GAMES] [PLAYED] [THREADS]
//
// LINES_FILE holds one answer a line, up to the one that ends the game
// (tests/data/seed1.in without its closing answer); a game is exact when it
// ends on that last answer. The server must run with
// --origin=http://bench.invalid.

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kOrigin = "http://bench.invalid";

struct Device {
  explicit Device(asio::io_context& context) : socket(context) {}
  websocket::stream<tcp::socket> socket;
  beast::flat_buffer buffer;

  Json receive(const std::string& type) {
    for (;;) {
      buffer.clear();
      socket.read(buffer);
      Json frame = Json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
      if (frame.is_object() && frame["type"] == type) return frame;
    }
  }
  void send(const Json& frame) {
    socket.text(true);
    socket.write(asio::buffer(frame.dump()));
  }
};

struct Game {
  std::unique_ptr<Device> first;
  std::unique_ptr<Device> second;
  std::size_t length = 0;
  bool first_to_answer = true;
  bool over = false;
};

long residentKib(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

std::unique_ptr<Device> connect(asio::io_context& context, unsigned short port) {
  auto device = std::make_unique<Device>(context);
  device->socket.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  device->socket.set_option(websocket::stream_base::decorator(
      [](websocket::request_type& request) { request.set(beast::http::field::origin, kOrigin); }));
  device->socket.handshake("127.0.0.1:" + std::to_string(port), "/play");
  return device;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s PORT SERVER_PID LINES_FILE [GAMES] [PLAYED] [THREADS]\n",
                 argv[0]);
    return 2;
  }
  const auto port = static_cast<unsigned short>(std::stoi(argv[1]));
  const int server_pid = std::stoi(argv[2]);
  std::vector<std::string> lines;
  std::ifstream file(argv[3]);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  const std::size_t games_wanted = argc > 4 ? std::stoul(argv[4]) : 200;
  const std::size_t played = std::min(games_wanted, argc > 5 ? std::stoul(argv[5]) : games_wanted);
  const std::size_t threads_wanted = argc > 6 ? std::stoul(argv[6]) : 4;

  asio::io_context context;
  const long rss_before = residentKib(server_pid);
  const Clock::time_point opening = Clock::now();
  std::vector<Game> games(games_wanted);
  for (Game& game : games) {
    game.first = connect(context, port);
    game.second = connect(context, port);
    game.first->send({{"type", "create"}, {"options", Json::object()}});
    const std::string id = game.first->receive("seat")["game"];
    game.second->send({{"type", "join"}, {"game", id}});
    game.second->receive("seat");
  }
  const long rss_open = residentKib(server_pid);
  const double opening_seconds = std::chrono::duration<double>(Clock::now() - opening).count();

  std::mutex latencies_lock;
  std::vector<double> latencies;
  std::size_t moves = 0;
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < threads_wanted; ++t) {
    threads.emplace_back([&, t] {
      std::vector<double> mine;
      std::size_t made = 0;
      for (bool playing = true; playing;) {
        playing = false;
        for (std::size_t g = t; g < played; g += threads_wanted) {
          Game& game = games[g];
          if (game.over || game.length >= lines.size()) continue;
          playing = true;
          // Whose turn it is follows from the last answer's open question.
          Device& from = game.first_to_answer ? *game.first : *game.second;
          Device& to = game.first_to_answer ? *game.second : *game.first;
          const Clock::time_point sent = Clock::now();
          from.send({{"type", "answer"}, {"index", game.length}, {"line", lines[game.length]}});
          const Json heard = to.receive("answer");
          mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
          from.receive("answer");
          ++game.length;
          ++made;
          const Json& open = heard["open"];
          if (open["question"] == "over") {
            game.over = true;
          } else {
            game.first_to_answer = open["seat"] == "first";
          }
        }
      }
      const std::lock_guard<std::mutex> guard(latencies_lock);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
      moves += made;
    });
  }
  for (std::thread& thread : threads) thread.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::sort(latencies.begin(), latencies.end());
  const auto percentile = [&](double p) {
    return latencies.empty()
               ? 0.0
               : latencies[static_cast<std::size_t>(p * static_cast<double>(latencies.size() - 1))];
  };
  std::size_t finished = 0;
  // Exactly: the game closed on the script's last answer, not before.
  for (const Game& game : games) finished += game.over && game.length == lines.size() ? 1 : 0;
  std::printf("connections held: %zu, opened with their games in %.1f s\n", games.size() * 2,
              opening_seconds);
  std::printf("games finished: %zu of %zu played (%zu threads, each one move at a time)\n", finished,
              played, threads_wanted);
  std::printf("moves: %zu in %.2f s, %.0f moves/s\n", moves, seconds,
              static_cast<double>(moves) / seconds);
  std::printf("answer to the other device: median %.2f ms, p99 %.2f ms\n", percentile(0.5),
              percentile(0.99));
  std::printf("server memory per open game: %.1f KiB (RSS %ld KiB before, %ld KiB open)\n",
              games.empty()
                  ? 0.0
                  : static_cast<double>(rss_open - rss_before) / static_cast<double>(games.size()),
              rss_before, rss_open);
  return 0;
}
