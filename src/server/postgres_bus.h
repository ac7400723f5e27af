// The bus between servers that share a PostgreSQL database: LISTEN and
// NOTIFY on a channel of its own, over a connection of its own (the
// store's calls block, and a notification must be heard while none is
// made). The connection's socket is watched by the server's event loop,
// so events are handed over on that loop, between the hub's other calls.
//
// A lost connection is opened again after a pause that doubles up to a few
// seconds; events published meanwhile are lost, so once it is back the
// server is told (reconnected) and the hub looks at every game again.

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/game_bus.h"
#include "server/game_hub.h"

namespace boost::asio {
class io_context;
}

namespace pelsor::server {

struct BusHandlers {
  std::function<void(const BusEvent& event)> event;
  std::function<void()> reconnected;
  Logger log;
};

class PostgresBus : public GameBus {
 public:
  // Whoever uses the connection this bus opens names it so, for the
  // operator's pg_stat_activity (and the tests, which cut it).
  static constexpr const char* kApplicationName = "pelsor-server bus";

  // `context` must outlive the bus. Nothing is opened before start().
  PostgresBus(boost::asio::io_context& context, std::string uri);
  ~PostgresBus() override;
  PostgresBus(const PostgresBus&) = delete;
  PostgresBus& operator=(const PostgresBus&) = delete;

  // Connects and listens, or keeps trying; events go to `handlers`, always
  // from the event loop.
  void start(BusHandlers handlers);

  void publish(const BusEvent& event) override;

  struct Connection;

 private:
  std::unique_ptr<Connection> connection_;
};

}  // namespace pelsor::server
