// The server's network side: one event loop (Boost.Asio) that serves the
// site's files, /health and /api/about over HTTP (Boost.Beast), and the
// game's WebSocket at /play, whose frames it hands to the GameHub and
// whose answers it sends, each connection with its own queue of frames.
// It bounds what one client can take (connections and games per address,
// the bytes queued for a socket, secrets missed), backs off when the
// system is out of descriptors, removes games abandoned for good, and on
// SIGTERM closes every WebSocket with the status that tells a page to
// reconnect before it stops.

#pragma once

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/flood_gate.h"
#include "server/game_hub.h"
#include "server/game_store.h"
#include "server/server_log.h"

namespace pelsor::server {

struct ServerOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 8080;  // 0: any free port
  std::filesystem::path site;
  // The one origin allowed to open the WebSocket ("https://host[:port]");
  // when empty, the origin the page was asked under (its Host header).
  std::string origin;
  AddressLimitSettings limits;
  // Bytes waiting for a client that does not read, beyond the frame being
  // written, at which the server closes it rather than queue more.
  std::size_t max_queued_bytes = 1024 * 1024;
  // Peers (a reverse proxy) whose X-Forwarded-For names the client, for
  // the log and the limits; any other peer is the client itself.
  std::vector<std::string> trusted_proxies;
  // A game with no change for this long is removed; zero keeps every game.
  std::chrono::seconds abandon_after = std::chrono::hours(24 * 30);
};

// Where the server listens, or why it cannot.
struct Listening {
  bool ok = false;
  std::string address;  // "http://HOST:PORT" with the port actually bound
  std::string error;
};

class HttpServer {
 public:
  // `context` (the one loop, which the bus shares), `hub`, `store` and `log`
  // must outlive the server.
  HttpServer(boost::asio::io_context& context, GameHub& hub, GameStore& store,
             ServerOptions options, ServerLog& log);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  Listening listen();

  // Serves until SIGTERM or SIGINT, calling the hub's refreshPresence()
  // every few seconds; then stops accepting, closes every WebSocket with
  // 1012 (service restart), and returns once they have closed or after
  // kDrainTime. REQUIRES: listen() succeeded.
  void run();
  static constexpr std::chrono::seconds kDrainTime{10};

  // Sends frames the hub made outside a connection's own call (on an
  // event from another server); those to connections gone are dropped.
  void send(const std::vector<Outgoing>& frames);

  // Shared by the sessions; public only so that they can name it.
  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace pelsor::server
