// pelsor-server: serves the site and lets two devices play one game through
// it. This file only reads the command line and wires the store, the hub
// and the network together.

#include <boost/asio/post.hpp>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/game_hub.h"
#include "server/http_server.h"
#include "server/postgres_bus.h"
#include "server/postgres_store.h"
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
    if (name != "--listen" && name != "--site" && name != "--database" && name != "--origin") {
      return {std::nullopt, "unknown option '" + std::string(argument) + "'"};
    }
    if (equals == std::string_view::npos || equals + 1 == argument.size()) {
      return {std::nullopt,
              "option '" + std::string(name) + "' needs a value (" + std::string(name) + "=...)"};
    }
    const std::string_view value = argument.substr(equals + 1);
    if (name == "--listen") {
      if (!parseListen(value, settings.server)) {
        return {std::nullopt, "--listen takes HOST:PORT, not '" + std::string(value) + "'"};
      }
    } else if (name == "--site") {
      settings.server.site = std::string(value);
    } else if (name == "--database") {
      settings.database = std::string(value);
    } else {
      settings.server.origin = std::string(value);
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
         "  --origin=URL        another origin allowed to open the game's WebSocket\n"
         "                      (the server's own always is)\n"
         "  --help              show this help and exit\n"
         "  --version           show the version and exit\n"
         "\n"
         "It stops on SIGTERM or SIGINT. Exit status: 0 stopped, 1 could not listen\n"
         "or open the database, 2 a wrong command line.\n";
}

// One line of the operator's log on standard error, with the time.
void logLine(std::string_view line) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::cerr << stamp << ' ' << line << std::endl;
}

// The database as the log names it: a PostgreSQL address without its
// user and password.
std::string databaseForLog(const std::string& database) {
  if (!pelsor::server::PostgresStore::names(database)) return database;
  const std::size_t scheme_end = database.find("://") + 3;
  const std::size_t at = database.find('@', scheme_end);
  const std::size_t path = database.find('/', scheme_end);
  if (at == std::string::npos || (path != std::string::npos && at > path)) return database;
  return database.substr(0, scheme_end) + database.substr(at + 1);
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

int serve(const Settings& settings) {
  const Store opened = openStore(settings.database);
  if (!opened.store) {
    std::cerr << "pelsor-server: cannot open the database " << databaseForLog(settings.database)
              << ": " << opened.error << '\n';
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
  pelsor::server::StoreThread store(*opened.store, [&](pelsor::server::StoredLine outcome) {
    boost::asio::post(context,
                      [&acknowledge, outcome = std::move(outcome)] { acknowledge(outcome); });
  });
  pelsor::server::GameHub hub(store, logLine, bus.get(), &store);
  pelsor::server::HttpServer server(context, hub, store, settings.server, logLine);
  acknowledge = [&](const pelsor::server::StoredLine& outcome) {
    server.send(hub.stored(outcome));
  };
  const pelsor::server::Listening listening = server.listen();
  if (!listening.ok) {
    std::cerr << "pelsor-server: " << listening.error << '\n';
    return kExitFailure;
  }
  if (bus) {
    bus->start({[&](const pelsor::server::BusEvent& event) { server.send(hub.receive(event)); },
                [&] { server.send(hub.reconnected()); }, logLine});
  }
  logLine("started, database " + databaseForLog(settings.database));
  // Tests and scripts read the port from this line.
  std::cerr << "listening on " << listening.address << std::endl;
  server.run();
  logLine("stopped");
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
  try {
    return serve(*parsed.settings);
  } catch (const std::exception& failure) {
    std::cerr << "pelsor-server: " << failure.what() << '\n';
    return kExitFailure;
  }
}
