// pelsor-server: serves the site and lets two devices play one game through
// it. This file only reads the command line and wires the store, the hub
// and the network together.

#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <boost/asio/post.hpp>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/game_hub.h"
#include "server/http_server.h"
#include "server/postgres_bus.h"
#include "server/postgres_store.h"
#include "server/server_log.h"
#include "server/sqlite_store.h"
#include "server/store_thread.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kDefaultListen = "127.0.0.1:8080";

struct Settings {
  pelsor::server::ServerOptions server;
  std::string database = PELSOR_SERVER_DEFAULT_DATABASE;
  pelsor::server::LogFormat log_format = pelsor::server::LogFormat::Text;
  bool help = false;
  bool version = false;
};

struct ParsedSettings {
  std::optional<Settings> settings;
  std::string error;  // when there are none
};

// "HOST:PORT", "[V6]:PORT"; the port 0 asks for any free one.
bool parseListen(std::string_view text, pelsor::server::ServerOptions& options) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  unsigned value = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (port.empty() || error != std::errc() || end != port.data() + port.size() || value > 65535) {
    return false;
  }
  options.host = std::string(host);
  options.port = static_cast<std::uint16_t>(value);
  return true;
}

// A count: digits only.
std::optional<std::size_t> parseCount(std::string_view text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A duration: a count and its unit, s, m, h or d ("30d"); 0 alone is none.
std::optional<std::chrono::seconds> parseDuration(std::string_view text) {
  if (text == "0") return std::chrono::seconds(0);
  if (text.empty()) return std::nullopt;
  struct Unit {
    char letter;
    std::chrono::seconds::rep seconds;
  };
  constexpr Unit kUnits[] = {{'s', 1}, {'m', 60}, {'h', 3600}, {'d', 86400}};
  constexpr std::size_t kLongest = 100 * 365;  // days: far beyond any game
  for (const Unit& unit : kUnits) {
    if (text.back() != unit.letter) continue;
    const std::optional<std::size_t> count = parseCount(text.substr(0, text.size() - 1));
    if (!count || *count > kLongest * 86400 / static_cast<std::size_t>(unit.seconds)) break;
    return std::chrono::seconds(static_cast<std::chrono::seconds::rep>(*count) * unit.seconds);
  }
  return std::nullopt;
}

// "A,B,C": the addresses, each as given.
std::vector<std::string> parseList(std::string_view text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) items.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

constexpr std::string_view kValueOptions[] = {
    "--listen",
    "--site",
    "--database",
    "--origin",
    "--log-format",
    "--trust-proxy",
    "--max-connections-per-address",
    "--max-games-per-address",
    "--max-bad-secrets-per-address",
    "--max-queued-bytes",
    "--abandon-after",
};

ParsedSettings parseArguments(const std::vector<std::string_view>& arguments) {
  Settings settings;
  settings.server.site = PELSOR_SERVER_DEFAULT_SITE;
  parseListen(kDefaultListen, settings.server);
  for (const std::string_view argument : arguments) {
    if (argument == "--help") {
      settings.help = true;
      continue;
    }
    if (argument == "--version") {
      settings.version = true;
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    if (std::find(std::begin(kValueOptions), std::end(kValueOptions), name) ==
        std::end(kValueOptions)) {
      return {std::nullopt, "unknown option '" + std::string(argument) + "'"};
    }
    if (equals == std::string_view::npos || equals + 1 == argument.size()) {
      return {std::nullopt,
              "option '" + std::string(name) + "' needs a value (" + std::string(name) + "=...)"};
    }
    const std::string_view value = argument.substr(equals + 1);
    const auto wrong = [&](std::string_view takes) {
      return ParsedSettings{std::nullopt, std::string(name) + " takes " + std::string(takes) +
                                              ", not '" + std::string(value) + "'"};
    };
    pelsor::server::AddressLimitSettings& limits = settings.server.limits;
    if (name == "--listen") {
      if (!parseListen(value, settings.server)) return wrong("HOST:PORT");
    } else if (name == "--site") {
      settings.server.site = std::string(value);
    } else if (name == "--database") {
      settings.database = std::string(value);
    } else if (name == "--origin") {
      // An origin has no path: a slash at its end would never match.
      std::string origin(value);
      while (!origin.empty() && origin.back() == '/') origin.pop_back();
      settings.server.origin = origin;
    } else if (name == "--log-format") {
      if (value != "text" && value != "json") return wrong("text or json");
      settings.log_format =
          value == "json" ? pelsor::server::LogFormat::Json : pelsor::server::LogFormat::Text;
    } else if (name == "--trust-proxy") {
      settings.server.trusted_proxies = parseList(value);
    } else if (name == "--abandon-after") {
      const std::optional<std::chrono::seconds> duration = parseDuration(value);
      if (!duration) return wrong("a duration such as 30d, 12h, 90m or 0");
      settings.server.abandon_after = *duration;
    } else {
      const std::optional<std::size_t> count = parseCount(value);
      if (!count) return wrong("a count (0: no limit)");
      if (name == "--max-connections-per-address") limits.connections = *count;
      if (name == "--max-games-per-address") limits.games_per_minute = *count;
      if (name == "--max-bad-secrets-per-address") limits.secrets_per_minute = *count;
      if (name == "--max-queued-bytes") settings.server.max_queued_bytes = *count;
    }
  }
  return {settings, {}};
}

std::string helpText() {
  return std::string(
             "Usage: pelsor-server [OPTION]...\n"
             "Serves the pelsor site and lets two devices play one game through it.\n"
             "\n"
             "  --listen=HOST:PORT  where to listen (default ") +
         std::string(kDefaultListen) +
         "; port 0 picks a free one)\n"
         "  --site=DIR          the site's files (default " PELSOR_SERVER_DEFAULT_SITE
         ")\n"
         "  --database=PATH     the SQLite database of the games, created if missing\n"
         "                      (default " PELSOR_SERVER_DEFAULT_DATABASE
         ");\n"
         "                      or postgresql://..., a PostgreSQL database that\n"
         "                      several servers share\n"
         "  --origin=URL        the one origin allowed to open the game's WebSocket,\n"
         "                      as players' browsers see it (https://host); by\n"
         "                      default the one the page was asked under (Host)\n"
         "  --trust-proxy=ADDR[,ADDR]  proxies whose X-Forwarded-For names the client\n"
         "                      (for the log and the limits below)\n"
         "  --max-connections-per-address=N  open at once from one address (64)\n"
         "  --max-games-per-address=N  games made a minute from one address (60)\n"
         "  --max-bad-secrets-per-address=N  wrong seat secrets a minute (20)\n"
         "  --max-queued-bytes=N  bytes queued for a client that does not read,\n"
         "                      beyond the frame being sent, before it is closed\n"
         "                      (1048576); 0 lifts any of these four limits\n"
         "  --abandon-after=TIME  remove a game with no move for TIME (30d; 12h,\n"
         "                      90m, 600s; 0 keeps every game)\n"
         "  --log-format=FORMAT text (default) or json, one object a line\n"
         "  --help              show this help and exit\n"
         "  --version           show the version and exit\n"
         "\n"
         "It stops on SIGTERM or SIGINT: it closes every WebSocket with 1012 (service\n"
         "restart), which tells the page to reconnect, within ten seconds.\n"
         "Exit status: 0 stopped, 1 could not listen or open the database, 2 a wrong\n"
         "command line.\n";
}

// Every move allocates and frees a little (its frames, the store's pages).
// glibc gives the top of its heap back to the system whenever that much is
// free, and takes it again a moment later: at a thousand busy games that
// was some five hundred brk() calls a second, each shrink flushing the
// other core's address cache and each regrowth faulting pages in again.
// A server keeps what it has used instead (up to kKeptFreeBytes free, and
// large frames, a long game's record, from the heap too).
void keepFreedMemory() {
#ifdef __GLIBC__
  constexpr int kKeptFreeBytes = 64 << 20;
  constexpr int kHeapPadBytes = 4 << 20;
  constexpr int kHeapAllocationsUpTo = 32 << 20;
  mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
  mallopt(M_TOP_PAD, kHeapPadBytes);
  mallopt(M_MMAP_THRESHOLD, kHeapAllocationsUpTo);
#endif
}

// Each connection takes a descriptor: the soft limit is raised to the hard
// one (which LimitNOFILE= in the unit sets), and the log says how many.
std::string raiseOpenFilesLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return "unknown";
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  return limit.rlim_cur == RLIM_INFINITY ? "unlimited" : std::to_string(limit.rlim_cur);
}

struct Store {
  std::unique_ptr<pelsor::server::GameStore> store;  // nothing on failure
  std::string error;
};

// The store --database names: PostgreSQL for a postgresql:// address,
// else an SQLite file.
Store openStore(const std::string& database) {
  if (pelsor::server::PostgresStore::names(database)) {
    pelsor::server::OpenedPostgresStore opened = pelsor::server::PostgresStore::open(database);
    return {std::move(opened.store), opened.error};
  }
  pelsor::server::OpenedStore opened = pelsor::server::SqliteStore::open(database);
  return {std::move(opened.store), opened.error};
}

int serve(const Settings& settings, pelsor::server::ServerLog& log) {
  keepFreedMemory();
  const std::string database = pelsor::server::redactDatabase(settings.database);
  const Store opened = openStore(settings.database);
  if (!opened.store) {
    log.failure("cannot open the database " + database + ": " + opened.error);
    return kExitFailure;
  }
  // Declared first, so that it goes last: the bus and the server watch
  // their sockets through it.
  boost::asio::io_context context{1};
  // Servers sharing a PostgreSQL database hear each other's changes; an
  // SQLite file has one server, which needs no bus.
  std::unique_ptr<pelsor::server::PostgresBus> bus;
  if (pelsor::server::PostgresStore::names(settings.database)) {
    bus = std::make_unique<pelsor::server::PostgresBus>(context, settings.database);
  }
  // Moves are stored off the event loop, many to a commit; each outcome
  // comes back to the loop, where the hub acknowledges the line or refuses
  // it. `acknowledge` is set once the hub and the network exist.
  std::function<void(const pelsor::server::StoredLine&)> acknowledge;
  pelsor::server::StoreThread store(
      *opened.store, [&](std::vector<pelsor::server::StoredLine> outcomes) {
        boost::asio::post(context, [&acknowledge, outcomes = std::move(outcomes)] {
          for (const pelsor::server::StoredLine& outcome : outcomes) acknowledge(outcome);
        });
      });
  pelsor::server::GameHub hub(store, log.logger(), bus.get(), &store);
  pelsor::server::HttpServer server(context, hub, store, settings.server, log);
  acknowledge = [&](const pelsor::server::StoredLine& outcome) {
    server.send(hub.stored(outcome));
  };
  const pelsor::server::Listening listening = server.listen();
  if (!listening.ok) {
    log.failure(listening.error);
    return kExitFailure;
  }
  if (bus) {
    bus->start({[&](const pelsor::server::BusEvent& event) { server.send(hub.receive(event)); },
                [&] { server.send(hub.reconnected()); }, log.logger()});
  }
  log.write("started, database " + database + ", open files up to " + raiseOpenFilesLimit());
  // Tests and scripts read the port from this line, which JSON keeps
  // whole within its message.
  if (settings.log_format == pelsor::server::LogFormat::Json) {
    log.write("listening on " + listening.address);
  } else {
    std::cerr << "listening on " << listening.address << std::endl;
  }
  server.run();
  log.write("stopped");
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ParsedSettings parsed = parseArguments(arguments);
  if (!parsed.settings) {
    std::cerr << "pelsor-server: " << parsed.error << " (see --help)\n";
    return kExitUsage;
  }
  if (parsed.settings->help) {
    std::cout << helpText();
    return std::cout.flush() ? kExitOk : kExitFailure;
  }
  if (parsed.settings->version) {
    std::cout << "pelsor-server " PELSOR_VERSION "\n";
    return std::cout.flush() ? kExitOk : kExitFailure;
  }
  // Boost and the C++ library report their failures by throwing; they end
  // here as a message and a status rather than an abort.
  pelsor::server::ServerLog log(std::cerr, parsed.settings->log_format);
  try {
    return serve(*parsed.settings, log);
  } catch (const std::exception& failure) {
    log.failure(failure.what());
    return kExitFailure;
  }
}
