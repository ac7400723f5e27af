/*
 * Carries bus events between servers on one libpq connection whose socket, duplicated, the event
 * loop watches. open connects and LISTENs, wait re-arms a read wait that consumes input, and
 * deliver decodes each notification into a BusEvent for the handlers. Any failure goes to lost,
 * which closes everything and schedules open again on a timer. publish sends pg_notify on the same
 * connection; notifications read while waiting for its answer are handed over later by a posted
 * deliver.
 */
#include "server/postgres_bus.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <optional>

namespace pelsor::server {
namespace {

namespace asio = boost::asio;

constexpr const char* kChannel = "pelsor_games";
// The retry pause goes 100, 200, 400, 800, 1600, 3200 ms, then stays at 5000.
constexpr std::chrono::milliseconds kFirstPause{100};
constexpr std::chrono::milliseconds kLongestPause{5000};

}  // namespace

struct PostgresBus::Connection {
  Connection(asio::io_context& context_in, std::string uri_in)
      : context(context_in), uri(std::move(uri_in)), retry(context_in) {}
  ~Connection() { close(); }

  void say(const std::string& line) const {
    if (handlers.log) handlers.log(line);
  }

  void open() {
    const char* keywords[] = {"dbname", "application_name", nullptr};
    const char* values[] = {uri.c_str(), kApplicationName, nullptr};
    // With expand_dbname set to 1, libpq reads the whole uri given as dbname as a connection
    // string, while application_name labels the session.
    database = PQconnectdbParams(keywords, values, 1);
    if (database == nullptr || PQstatus(database) != CONNECTION_OK) return lost();
    PQsetNoticeProcessor(
        database, [](void*, const char*) {}, nullptr);
    pg_result* listened = PQexec(database, (std::string("LISTEN ") + kChannel).c_str());
    const bool ok = PQresultStatus(listened) == PGRES_COMMAND_OK;
    PQclear(listened);
    // The descriptor is libpq's: the loop watches a copy of it, which it
    // may close as it likes.
    const int copy = ok ? dup(PQsocket(database)) : -1;
    // Reached both when LISTEN failed and when dup failed.
    if (copy < 0) return lost();
    socket.emplace(context, copy);
    // A connection that worked resets the backoff to its first pause.
    pause = kFirstPause;
    if (was_lost) say("bus: listening again");
    was_lost = false;
    wait();
    // Runs after every successful open, the first one included.
    if (handlers.reconnected) handlers.reconnected();
  }

  void close() {
    if (socket) {
      boost::system::error_code ignored;
      // Cancelling makes a pending wait finish with operation_aborted, which wait's handler
      // ignores.
      socket->cancel(ignored);
      socket->close(ignored);
      socket.reset();
    }
    if (database != nullptr) PQfinish(database);
    // Nulled so that deliver, publish and wait's handler see the connection gone.
    database = nullptr;
  }

  // Closes what is left and tries again after a pause.
  void lost() {
    if (!was_lost) say("bus: the database does not answer; trying again");
    was_lost = true;
    close();
    // The current pause is used before it doubles, so the first retry comes after 100 ms.
    retry.expires_after(pause);
    pause = std::min(pause * 2, kLongestPause);
    retry.async_wait([this](const boost::system::error_code& error) {
      // Only an expired timer reopens; an aborted wait does nothing.
      if (!error) open();
    });
  }

  void wait() {
    socket->async_wait(asio::posix::descriptor_base::wait_read,
                       [this](const boost::system::error_code& error) {
                         if (error == asio::error::operation_aborted) return;
                         // PQconsumeInput returns 0 when reading fails.
                         if (error || PQconsumeInput(database) == 0) return lost();
                         deliver();
                         // A handler may have published, failed and closed the connection; lost
                         // has then already scheduled a reopen, so the wait is not re-armed.
                         if (database == nullptr) return;
                         if (PQstatus(database) != CONNECTION_OK) return lost();
                         wait();
                       });
  }

  // Hands over every notification libpq has read.
  void deliver() {
    while (database != nullptr) {
      PGnotify* notification = PQnotifies(database);
      if (notification == nullptr) return;
      // Payloads that do not decode are dropped.
      const std::optional<BusEvent> event = decodeBusEvent(notification->extra);
      PQfreemem(notification);
      if (event && handlers.event) handlers.event(*event);
    }
  }

  void publish(const BusEvent& event) {
    // While the connection is down, published events are dropped.
    if (database == nullptr) return;
    const std::string payload = encodeBusEvent(event);
    const char* values[] = {kChannel, payload.c_str()};
    pg_result* sent =
        PQexecParams(database, "SELECT pg_notify($1, $2)", 2, nullptr, values, nullptr, nullptr, 0);
    // pg_notify is a SELECT, so success is a result with rows, not a bare command status.
    const bool ok = PQresultStatus(sent) == PGRES_TUPLES_OK;
    PQclear(sent);
    if (!ok) {
      // Once back, the hub has every server look at its games again.
      lost();
      return;
    }
    // Waiting for the answer may have read notifications that the socket
    // will not announce again; they are handed over after the hub's call.
    asio::post(context, [this] { deliver(); });
  }

  asio::io_context& context;
  std::string uri;
  BusHandlers handlers;
  pg_conn* database = nullptr;
  std::optional<asio::posix::stream_descriptor> socket;
  asio::steady_timer retry;
  std::chrono::milliseconds pause = kFirstPause;
  bool was_lost = false;
};

PostgresBus::PostgresBus(asio::io_context& context, std::string uri)
    : connection_(std::make_unique<Connection>(context, std::move(uri))) {}

PostgresBus::~PostgresBus() = default;

void PostgresBus::start(BusHandlers handlers) {
  // Set before open, which may call reconnected and log.
  connection_->handlers = std::move(handlers);
  connection_->open();
}

void PostgresBus::publish(const BusEvent& event) { connection_->publish(event); }

}  // namespace pelsor::server
