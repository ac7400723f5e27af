// The server's network side: one event loop (Boost.Asio) that serves the
// site's files, /health and /api/about over HTTP (Boost.Beast), and the
// game's WebSocket at /play, whose frames it hands to the GameHub and
// whose answers it sends, each connection with its own queue of frames.

#pragma once

#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "server/game_hub.h"
#include "server/game_store.h"

namespace pelsor::server {

struct ServerOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 8080;  // 0: any free port
  std::filesystem::path site;
  // Another origin allowed to open the WebSocket, beside the server's own.
  std::string origin;
};

// Where the server listens, or why it cannot.
struct Listening {
  bool ok = false;
  std::string address;  // "http://HOST:PORT" with the port actually bound
  std::string error;
};

class HttpServer {
 public:
  // `context` (the one loop, which the bus shares), `hub` and `store` must
  // outlive the server.
  HttpServer(boost::asio::io_context& context, GameHub& hub, GameStore& store,
             ServerOptions options, Logger log);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  Listening listen();

  // Serves until SIGTERM or SIGINT, calling the hub's refreshPresence()
  // every few seconds. REQUIRES: listen() succeeded.
  void run();

  // Sends frames the hub made outside a connection's own call (on an
  // event from another server); those to connections gone are dropped.
  void send(const std::vector<Outgoing>& frames);

  // Shared by the sessions; public only so that they can name it.
  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace pelsor::server
