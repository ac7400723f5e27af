// A WebSocket and HTTP client for the tests that speak to the built
// server over the loopback (Boost.Beast, blocking, with a receive timeout
// so that a test never waits for ever).

#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace pelsor::server::testing {

struct HttpReply {
  int status = 0;  // 0 when no answer came
  std::string body;
  std::string content_type;
};

// One request; `target` is sent as it is, unnormalised.
HttpReply httpGet(std::uint16_t port, std::string_view target, std::string_view method = "GET");

// The status of a WebSocket upgrade of /play with this Origin (none when
// empty): 101 when taken.
int upgradeStatus(std::uint16_t port, std::string_view origin);

class WebSocketClient {
 public:
  WebSocketClient();
  ~WebSocketClient();
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  // Opens /play with this Origin (none when empty), in place of any
  // connection opened before; the HTTP status of a refused upgrade, or 101.
  int connect(std::uint16_t port, std::string_view origin);

  bool sendText(std::string_view text);
  bool sendBinary(std::string_view bytes);
  bool send(const nlohmann::json& frame) { return sendText(frame.dump()); }

  // The next frame, parsed; nothing once the connection has closed or no
  // frame came in time.
  std::optional<nlohmann::json> receive();
  // Frames until one of this type (skipping others); nothing if none came.
  std::optional<nlohmann::json> receiveType(std::string_view type);

  // The close code the server sent, once receive() has seen the close.
  int closeCode() const;

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace pelsor::server::testing
