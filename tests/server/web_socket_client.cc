#include "server/web_socket_client.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>

namespace pelsor::server::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Long enough for a sanitized build on a busy machine; only a hung server
// reaches it.
constexpr int kReceiveTimeoutSeconds = 20;

void setReceiveTimeout(tcp::socket& socket) {
  timeval timeout{};
  timeout.tv_sec = kReceiveTimeoutSeconds;
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

bool connectSocket(tcp::socket& socket, std::uint16_t port) {
  beast::error_code error;
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), error);
  if (error) return false;
  setReceiveTimeout(socket);
  return true;
}

}  // namespace

HttpReply httpGet(std::uint16_t port, std::string_view target, std::string_view method) {
  asio::io_context context;
  tcp::socket socket(context);
  if (!connectSocket(socket, port)) return {};
  http::request<http::empty_body> request{
      http::string_to_verb({method.data(), method.size()}), {target.data(), target.size()}, 11};
  request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  request.keep_alive(false);
  beast::error_code error;
  http::write(socket, request, error);
  if (error) return {};
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.skip(method == "HEAD");
  http::read(socket, buffer, parser, error);
  if (error) return {};
  const auto& response = parser.get();
  return {static_cast<int>(response.result_int()), response.body(),
          std::string(response[http::field::content_type])};
}

int upgradeStatus(std::uint16_t port, std::string_view origin) {
  asio::io_context context;
  tcp::socket socket(context);
  if (!connectSocket(socket, port)) return 0;
  http::request<http::empty_body> request{http::verb::get, "/play", 11};
  request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  request.set(http::field::upgrade, "websocket");
  request.set(http::field::connection, "Upgrade");
  request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
  request.set(http::field::sec_websocket_version, "13");
  if (!origin.empty()) request.set(http::field::origin, {origin.data(), origin.size()});
  beast::error_code error;
  http::write(socket, request, error);
  if (error) return 0;
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.skip(true);
  http::read_header(socket, buffer, parser, error);
  if (error) return 0;
  return static_cast<int>(parser.get().result_int());
}

struct WebSocketClient::Connection {
  asio::io_context context;
  websocket::stream<tcp::socket> socket{context};
  beast::flat_buffer buffer;
};

WebSocketClient::WebSocketClient() : connection_(std::make_unique<Connection>()) {}
WebSocketClient::~WebSocketClient() = default;

int WebSocketClient::connect(std::uint16_t port, std::string_view origin) {
  // A new connection each time: a device that lost its server opens another.
  connection_ = std::make_unique<Connection>();
  if (!connectSocket(connection_->socket.next_layer(), port)) return 0;
  const std::string origin_text(origin);
  connection_->socket.set_option(
      websocket::stream_base::decorator([origin_text](websocket::request_type& request) {
        if (!origin_text.empty()) request.set(http::field::origin, origin_text);
      }));
  websocket::response_type response;
  beast::error_code error;
  connection_->socket.handshake(response, "127.0.0.1:" + std::to_string(port), "/play", error);
  return static_cast<int>(response.result_int());
}

bool WebSocketClient::sendText(std::string_view text) {
  beast::error_code error;
  connection_->socket.text(true);
  connection_->socket.write(asio::buffer(text.data(), text.size()), error);
  return !error;
}

bool WebSocketClient::sendBinary(std::string_view bytes) {
  beast::error_code error;
  connection_->socket.binary(true);
  connection_->socket.write(asio::buffer(bytes.data(), bytes.size()), error);
  return !error;
}

std::optional<nlohmann::json> WebSocketClient::receive() {
  // Read through the event loop with a deadline: Asio waits out a blocking
  // socket's own receive timeout, so a read that never ends would hang the
  // test rather than fail it.
  beast::error_code error;
  bool done = false;
  connection_->buffer.clear();
  connection_->socket.async_read(connection_->buffer,
                                 [&](beast::error_code read_error, std::size_t) {
                                   error = read_error;
                                   done = true;
                                 });
  connection_->context.restart();
  connection_->context.run_for(std::chrono::seconds(kReceiveTimeoutSeconds));
  if (!done) {
    beast::error_code ignored;
    connection_->socket.next_layer().close(ignored);
    connection_->context.restart();
    connection_->context.run();
    return std::nullopt;
  }
  if (error) return std::nullopt;
  return nlohmann::json::parse(beast::buffers_to_string(connection_->buffer.data()), nullptr,
                               false);
}

std::optional<nlohmann::json> WebSocketClient::receiveType(std::string_view type) {
  for (;;) {
    std::optional<nlohmann::json> frame = receive();
    if (!frame || (*frame)["type"] == type) return frame;
  }
}

int WebSocketClient::closeCode() const { return connection_->socket.reason().code; }

}  // namespace pelsor::server::testing
