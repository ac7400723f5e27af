// Many games at once through running pelsor-servers, over the loopback:
// pairs of WebSocket connections (Boost.Beast) that each create or join a
// game, all held open, of which the first PLAYED games play a scripted game
// to its end, a share of them per thread, each thread one move at a time.
// Prints the connections held, the games finished, moves a second, the time
// from one device's answer to the other device's copy (median and 99th
// percentile), and the servers' resident memory per open game.
//
//   pelsor_server_load PORTS PIDS LINES_FILE [GAMES] [PLAYED] [THREADS] [BALANCER_PORT]
//
// PORTS and PIDS are one server's, or several servers' separated by commas;
// a game's two devices then start on two different servers, so that every
// answer crosses from one server to another. With BALANCER_PORT the first
// server is killed (SIGKILL) once half the moves are made, and the devices
// of each game it interrupts resume their seats through the balancer, as a
// page does; the record each resumed game is given must be the script's
// lines so far, with none of its acknowledged answers missing.
//
// LINES_FILE holds one answer a line, up to the one that ends the game
// (tests/data/seed1.in without its closing answer); a game is exact when it
// ends on that last answer and every record it was given matched. The
// servers must run with --origin=http://bench.invalid.
//
//   pelsor_server_load busy PORT PID FROM STEP UP_TO SECONDS
//
// Busy games, as friends play them: FROM games, each answering once a
// second (its answer sent at its own moment of the second), measured for
// SECONDS; then STEP games more, and so on up to UP_TO games or until the
// 99th percentile from an answer sent to its acknowledgement (the answer
// frame back to the device that sent it, which the server sends once the
// line is durable) passes 50 ms. Prints a line for each step: the games,
// moves a second, the median and 99th percentile, and the server's CPU.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kOrigin = "http://bench.invalid";
// Long enough for a move under load, short enough that a move lost with a
// killed server is noticed soon.
constexpr std::chrono::seconds kAnswerWait{3};
// How long a resume may keep failing (the balancer still sending to the
// killed server, say) before the game is given up.
constexpr std::chrono::seconds kResumeWait{30};

double millisecondsSince(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct Device {
  explicit Device(asio::io_context& context) : socket(context) {}
  websocket::stream<tcp::socket> socket;
  beast::flat_buffer buffer;

  void send(const Json& frame) {
    socket.text(true);
    socket.write(asio::buffer(frame.dump()));
  }
};

// Waits on several devices at once for the first frame each one is after.
// False where a connection fails or the deadline passes first; the devices
// are then of no further use.
struct Wanted {
  Wanted(Device* waiting, std::function<bool(const Json&)> wants)
      : device(waiting), matches(std::move(wants)) {}
  Device* device;
  std::function<bool(const Json&)> matches;
  Json frame;
  Clock::time_point heard;
  bool done = false;
};

bool awaitAll(asio::io_context& context, std::vector<Wanted>& wanted, Clock::time_point deadline) {
  bool failed = false;
  std::function<void(Wanted&)> readNext = [&](Wanted& want) {
    want.device->buffer.clear();
    want.device->socket.async_read(want.device->buffer, [&, at = &want](beast::error_code error,
                                                                        std::size_t) {
      if (error) {
        failed = true;
        return;
      }
      Json frame = Json::parse(beast::buffers_to_string(at->device->buffer.data()), nullptr, false);
      if (frame.is_object() && at->matches(frame)) {
        at->frame = std::move(frame);
        at->heard = Clock::now();
        at->done = true;
        return;
      }
      readNext(*at);
    });
  };
  context.restart();
  for (Wanted& want : wanted) readNext(want);
  const auto allDone = [&] {
    return std::all_of(wanted.begin(), wanted.end(), [](const Wanted& w) { return w.done; });
  };
  while (!failed && !allDone()) {
    if (context.run_one_until(deadline) == 0) break;
  }
  if (allDone()) return true;
  for (Wanted& want : wanted) {
    beast::error_code ignored;
    want.device->socket.next_layer().cancel(ignored);
  }
  context.restart();
  context.run();
  return false;
}

std::unique_ptr<Device> connect(asio::io_context& context, unsigned short port) {
  auto device = std::make_unique<Device>(context);
  device->socket.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  // Each frame goes at once, as a browser sends it, not held for the one
  // before to be acknowledged.
  device->socket.next_layer().set_option(tcp::no_delay(true));
  device->socket.set_option(websocket::stream_base::decorator(
      [](websocket::request_type& request) { request.set(beast::http::field::origin, kOrigin); }));
  device->socket.handshake("127.0.0.1:" + std::to_string(port), "/play");
  return device;
}

Json receive(Device& device, const std::string& type) {
  for (;;) {
    device.buffer.clear();
    device.socket.read(device.buffer);
    Json frame = Json::parse(beast::buffers_to_string(device.buffer.data()), nullptr, false);
    if (frame.is_object() && frame["type"] == type) return frame;
  }
}

struct Game {
  std::string id;
  std::string secrets[2];
  std::unique_ptr<Device> devices[2];  // the first seat's, the second's
  std::size_t length = 0;              // the lines stored, as far as the devices know
  bool first_to_answer = true;
  bool over = false;
  bool record_matched = true;  // every record a resume gave was the script's lines
  bool interrupted = false;
};

long residentKib(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

std::vector<int> numbersIn(const std::string& list) {
  std::vector<int> numbers;
  std::istringstream words(list);
  for (std::string word; std::getline(words, word, ',');) numbers.push_back(std::stoi(word));
  return numbers;
}

// Both devices of a game back in their seats through the balancer, as a page
// does when its connection drops, and the game where its record says.
bool resume(Game& game, asio::io_context& context, unsigned short balancer,
            const std::vector<std::string>& lines) {
  const Clock::time_point deadline = Clock::now() + kResumeWait;
  for (int seat = 0; seat < 2; ++seat) {
    for (;;) {
      if (Clock::now() > deadline) return false;
      try {
        if (game.devices[seat]) {
          beast::error_code ignored;
          game.devices[seat]->socket.next_layer().close(ignored);
        }
        game.devices[seat] = connect(context, balancer);
        game.devices[seat]->send({{"type", "resume"},
                                  {"game", game.id},
                                  {"seat", seat == 0 ? "first" : "second"},
                                  {"secret", game.secrets[seat]}});
        std::vector<Wanted> record{
            {game.devices[seat].get(), [](const Json& f) { return f["type"] == "record"; }}};
        if (!awaitAll(context, record, Clock::now() + kAnswerWait)) {
          throw std::runtime_error("no record");
        }
        const Json& stored = record[0].frame["lines"];
        if (stored.size() < game.length || stored.size() > lines.size()) {
          game.record_matched = false;
        }
        for (std::size_t at = 0; at < stored.size() && at < lines.size(); ++at) {
          if (stored[at] != lines[at]) game.record_matched = false;
        }
        game.length = stored.size();
        const Json& open = record[0].frame["open"];
        game.over = open["question"] == "over";
        game.first_to_answer = open["seat"] == "first";
        break;
      } catch (const std::exception&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
  }
  return true;
}

// The server's CPU time so far, in seconds.
double cpuSeconds(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command's name, which may hold spaces.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int at = 3; fields >> field; ++at) {
    if (at == 14 || at == 15) ticks += std::stod(field);  // utime, stime
    if (at == 15) break;
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// One busy game: its two devices, read all along, and whose answer is
// awaited.
struct BusyGame {
  explicit BusyGame(asio::io_context& context) : timer(context) {}
  std::unique_ptr<Device> devices[2];
  asio::steady_timer timer;
  std::size_t length = 0;
  int mover = 0;      // the device whose seat answers next
  std::string frame;  // the answer being written
  // When the awaited answer was sent, by which device, at which index.
  std::optional<Clock::time_point> sent;
  int sender = 0;
  std::size_t sent_index = 0;
  bool over = false;
};

// What the busy games have measured since the last take().
struct BusyFigures {
  std::vector<double> latencies;
  std::size_t errors = 0;
  std::size_t late = 0;  // answers still unacknowledged when the next was due
};

class BusyGames {
 public:
  BusyGames(asio::io_context& context, unsigned short port) : context_(context), port_(port) {}

  // Opens a game, plays its seed, and sets it answering once a second.
  void add() {
    auto game = std::make_unique<BusyGame>(context_);
    game->devices[0] = connect(context_, port_);
    game->devices[1] = connect(context_, port_);
    game->devices[0]->send({{"type", "create"}, {"options", Json::object()}});
    const Json first = receive(*game->devices[0], "seat");
    game->devices[1]->send({{"type", "join"}, {"game", first["game"]}});
    receive(*game->devices[1], "seat");
    game->devices[0]->send({{"type", "answer"}, {"index", 0}, {"line", "1"}});
    const Json answered = receive(*game->devices[0], "answer");
    receive(*game->devices[1], "answer");
    game->length = 1;
    game->mover = answered["open"]["seat"] == "first" ? 0 : 1;
    BusyGame* placed = game.get();
    games_.push_back(std::move(game));
    for (int device = 0; device < 2; ++device) read(*placed, device);
    std::uniform_int_distribution<int> phase(0, 999);
    tick(*placed, std::chrono::milliseconds(phase(random_)));
  }

  std::size_t size() const { return games_.size(); }

  BusyFigures take() { return std::exchange(figures_, {}); }

 private:
  void tick(BusyGame& game, std::chrono::milliseconds after) {
    game.timer.expires_after(after);
    game.timer.async_wait([this, &game](beast::error_code error) {
      if (error || game.over) return;
      if (game.sent) {
        ++figures_.late;
      } else {
        game.frame = Json{{"type", "answer"}, {"index", game.length}, {"line", "-1"}}.dump();
        game.sent = Clock::now();
        game.sender = game.mover;
        game.sent_index = game.length;
        Device& device = *game.devices[game.mover];
        device.socket.text(true);
        device.socket.async_write(asio::buffer(game.frame), [](beast::error_code, std::size_t) {});
      }
      tick(game, std::chrono::milliseconds(1000));
    });
  }

  void read(BusyGame& game, int device) {
    Device& from = *game.devices[device];
    from.buffer.clear();
    from.socket.async_read(
        from.buffer, [this, &game, device](beast::error_code error, std::size_t) {
          if (error) {
            game.over = true;
            return;
          }
          const Json frame = Json::parse(
              beast::buffers_to_string(game.devices[device]->buffer.data()), nullptr, false);
          if (frame.is_object() && frame["type"] == "answer" && frame["index"] == game.length) {
            ++game.length;
            game.mover = frame["open"]["seat"] == "first" ? 0 : 1;
            game.over = frame["open"]["question"] == "over";
          }
          if (frame.is_object() && game.sent && device == game.sender) {
            if (frame["type"] == "answer" && frame["index"] == game.sent_index) {
              figures_.latencies.push_back(millisecondsSince(*game.sent));
              game.sent.reset();
            } else if (frame["type"] == "error") {
              ++figures_.errors;
              game.sent.reset();
            }
          }
          read(game, device);
        });
  }

  asio::io_context& context_;
  unsigned short port_;
  std::vector<std::unique_ptr<BusyGame>> games_;
  BusyFigures figures_;
  std::mt19937 random_{1};
};

int busy(int argc, char** argv) {
  if (argc < 8) {
    std::fprintf(stderr, "usage: %s busy PORT PID FROM STEP UP_TO SECONDS\n", argv[0]);
    return 2;
  }
  const auto port = static_cast<unsigned short>(std::stoi(argv[2]));
  const int pid = std::stoi(argv[3]);
  const std::size_t from = std::stoul(argv[4]);
  const std::size_t step = std::max<std::size_t>(1, std::stoul(argv[5]));
  const std::size_t up_to = std::stoul(argv[6]);
  const double seconds = std::stod(argv[7]);
  constexpr double kTargetMilliseconds = 50;
  asio::io_context context;
  BusyGames games(context, port);
  const auto runFor = [&context](double span) {
    context.restart();
    context.run_for(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(span)));
  };
  std::size_t passed_at = 0;
  std::size_t last_under = 0;
  for (std::size_t count = from; count <= up_to; count += step) {
    while (games.size() < count) {
      games.add();
      // The games already busy go on while more are opened.
      if (games.size() % 50 == 0) context.poll();
    }
    // Every game's timer comes round once before the figures count.
    runFor(2);
    games.take();
    const double cpu_before = cpuSeconds(pid);
    const Clock::time_point start = Clock::now();
    runFor(seconds);
    const double span = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = (cpuSeconds(pid) - cpu_before) / span;
    BusyFigures figures = games.take();
    std::sort(figures.latencies.begin(), figures.latencies.end());
    const auto percentile = [&figures](double p) {
      return figures.latencies.empty()
                 ? 0.0
                 : figures.latencies[static_cast<std::size_t>(
                       p * static_cast<double>(figures.latencies.size() - 1))];
    };
    const double p99 = percentile(0.99);
    std::printf(
        "%zu games (%zu connections), each answering once a second: %.0f moves/s, answer to "
        "acknowledgement median %.2f ms, p99 %.2f ms; %zu refused, %zu not acknowledged within "
        "the second; server CPU %.0f %%\n",
        count, count * 2, static_cast<double>(figures.latencies.size()) / span, percentile(0.5),
        p99, figures.errors, figures.late, cpu * 100);
    std::fflush(stdout);
    if (p99 > kTargetMilliseconds || figures.late > 0) {
      passed_at = count;
      break;
    }
    last_under = count;
  }
  if (passed_at != 0) {
    std::printf("p99 under %.0f ms up to %zu busy games; passed at %zu\n", kTargetMilliseconds,
                last_under, passed_at);
  } else {
    std::printf("p99 under %.0f ms up to %zu busy games, the most tried\n", kTargetMilliseconds,
                last_under);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "busy") return busy(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: %s PORTS PIDS LINES_FILE [GAMES] [PLAYED] [THREADS] [BALANCER_PORT]\n",
                 argv[0]);
    return 2;
  }
  std::vector<unsigned short> ports;
  for (const int port : numbersIn(argv[1])) ports.push_back(static_cast<unsigned short>(port));
  const std::vector<int> server_pids = numbersIn(argv[2]);
  std::vector<std::string> lines;
  std::ifstream file(argv[3]);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  const std::size_t games_wanted = argc > 4 ? std::stoul(argv[4]) : 200;
  const std::size_t played = std::min(games_wanted, argc > 5 ? std::stoul(argv[5]) : games_wanted);
  const std::size_t threads_wanted = std::max<std::size_t>(1, argc > 6 ? std::stoul(argv[6]) : 4);
  const auto balancer = static_cast<unsigned short>(argc > 7 ? std::stoi(argv[7]) : 0);
  if (ports.empty() || ports.size() != server_pids.size() || lines.empty()) {
    std::fprintf(stderr, "%s: as many ports as servers, and a script of answers\n", argv[0]);
    return 2;
  }
  const auto serversRss = [&] {
    long total = 0;
    for (const int pid : server_pids) total += residentKib(pid);
    return total;
  };

  // A context per thread, so that each thread waits on its own devices.
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  for (std::size_t t = 0; t < threads_wanted; ++t) {
    contexts.push_back(std::make_unique<asio::io_context>());
  }
  const long rss_before = serversRss();
  const Clock::time_point opening = Clock::now();
  std::vector<Game> games(games_wanted);
  for (std::size_t g = 0; g < games.size(); ++g) {
    Game& game = games[g];
    asio::io_context& context = *contexts[g % threads_wanted];
    game.devices[0] = connect(context, ports[g % ports.size()]);
    game.devices[1] = connect(context, ports[(g + 1) % ports.size()]);
    game.devices[0]->send({{"type", "create"}, {"options", Json::object()}});
    const Json first = receive(*game.devices[0], "seat");
    game.id = first["game"];
    game.secrets[0] = first["secret"];
    game.devices[1]->send({{"type", "join"}, {"game", game.id}});
    game.secrets[1] = receive(*game.devices[1], "seat")["secret"];
  }
  const long rss_open = serversRss();
  const double opening_seconds = std::chrono::duration<double>(Clock::now() - opening).count();

  const std::size_t moves_to_kill = played * lines.size() / 2;
  std::atomic<std::size_t> moves_made{0};
  std::atomic<bool> killed{false};
  std::mutex results_lock;
  std::vector<double> latencies;
  std::vector<double> stand_stills;  // from a failed move to its game resumed
  std::size_t given_up = 0;
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < threads_wanted; ++t) {
    threads.emplace_back([&, t] {
      asio::io_context& context = *contexts[t];
      std::vector<double> mine;
      std::vector<double> stood;
      std::size_t lost = 0;
      for (bool playing = true; playing;) {
        playing = false;
        for (std::size_t g = t; g < played; g += threads_wanted) {
          Game& game = games[g];
          if (game.over || game.length >= lines.size()) continue;
          playing = true;
          // Whose turn it is follows from the last answer's open question.
          Device& from = *game.devices[game.first_to_answer ? 0 : 1];
          Device& to = *game.devices[game.first_to_answer ? 1 : 0];
          const std::size_t index = game.length;
          const auto isAnswer = [index](const Json& f) {
            return f["type"] == "answer" && f["index"] == index;
          };
          std::vector<Wanted> wanted{{&to, isAnswer}, {&from, isAnswer}};
          const Clock::time_point sent = Clock::now();
          bool heard = false;
          try {
            from.send({{"type", "answer"}, {"index", index}, {"line", lines[index]}});
            heard = awaitAll(context, wanted, sent + kAnswerWait);
          } catch (const std::exception&) {
          }
          if (!heard) {
            game.interrupted = true;
            if (balancer == 0 || !resume(game, context, balancer, lines)) {
              game.over = true;
              ++lost;
              continue;
            }
            stood.push_back(millisecondsSince(sent));
            continue;
          }
          mine.push_back(std::chrono::duration<double, std::milli>(wanted[0].heard - sent).count());
          ++game.length;
          const Json& open = wanted[0].frame["open"];
          if (open["question"] == "over") {
            game.over = true;
          } else {
            game.first_to_answer = open["seat"] == "first";
          }
          if (balancer != 0 && ++moves_made == moves_to_kill && !killed.exchange(true)) {
            kill(server_pids[0], SIGKILL);
          }
        }
      }
      const std::lock_guard<std::mutex> guard(results_lock);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
      stand_stills.insert(stand_stills.end(), stood.begin(), stood.end());
      given_up += lost;
    });
  }
  for (std::thread& thread : threads) thread.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const auto percentile = [](std::vector<double>& values, double p) {
    std::sort(values.begin(), values.end());
    return values.empty()
               ? 0.0
               : values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
  };
  std::size_t finished = 0;
  std::size_t interrupted = 0;
  for (const Game& game : games) {
    // Exactly: the game closed on the script's last answer, not before, and
    // every record it was given on resuming held the script's lines.
    finished += game.over && game.length == lines.size() && game.record_matched ? 1 : 0;
    interrupted += game.interrupted ? 1 : 0;
  }
  std::printf("connections held: %zu on %zu server%s, opened with their games in %.1f s\n",
              games.size() * 2, ports.size(), ports.size() == 1 ? "" : "s", opening_seconds);
  std::printf("games finished exactly: %zu of %zu played (%zu threads, each one move at a time)\n",
              finished, played, threads_wanted);
  std::printf("moves: %zu in %.2f s, %.0f moves/s\n", latencies.size(), seconds,
              static_cast<double>(latencies.size()) / seconds);
  std::printf("answer to the other device: median %.2f ms, p99 %.2f ms\n",
              percentile(latencies, 0.5), percentile(latencies, 0.99));
  if (balancer != 0) {
    std::printf(
        "one server killed after %zu moves: %zu games interrupted, %zu resumed through the "
        "balancer in median %.0f ms, longest %.0f ms (from the answer sent), %zu given up\n",
        moves_to_kill, interrupted, stand_stills.size(), percentile(stand_stills, 0.5),
        percentile(stand_stills, 1.0), given_up);
  }
  std::printf("server memory per open game: %.1f KiB (RSS %ld KiB before, %ld KiB open)\n",
              games.empty()
                  ? 0.0
                  : static_cast<double>(rss_open - rss_before) / static_cast<double>(games.size()),
              rss_before, rss_open);
  return 0;
}
