#include "server/http_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/version.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <csignal>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "server/flood_gate.h"
#include "server/protocol.h"

namespace pelsor::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using ErrorCode_ = beast::error_code;

// A client that sends no complete request in this time is dropped.
constexpr std::chrono::seconds kRequestTimeout{30};
// Requests carry no body the server reads; headers stay small.
constexpr std::uint64_t kMaxRequestBody = 1024;
constexpr std::uint32_t kMaxRequestHeader = 8 * 1024;
// A WebSocket silent this long, a ping included, is closed.
constexpr std::chrono::seconds kIdleTimeout{120};
// How often the hub says again which seats have a device here: another
// server forgets them after three times this without a word.
constexpr std::chrono::seconds kPresencePeriod{5};
// A device that reads none of its frames is dropped rather than queued for.
constexpr std::size_t kMaxQueuedFrames = 1024;

constexpr const char* kAboutJson =
    R"({"server":"pelsor-server","version":")" PELSOR_VERSION R"(","protocol":1})";

struct ContentType {
  std::string_view extension;
  std::string_view type;
};
constexpr ContentType kContentTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".wasm", "application/wasm"},
    {".txt", "text/plain; charset=utf-8"},
};

std::string_view contentTypeOf(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  for (const ContentType& entry : kContentTypes) {
    if (extension == entry.extension) return entry.type;
  }
  return "application/octet-stream";
}

beast::string_view beastView(std::string_view text) { return {text.data(), text.size()}; }

int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

enum class Lookup { Found, BadRequest, NotFound };
struct SiteFile {
  Lookup lookup = Lookup::NotFound;
  std::filesystem::path path;
};

// The file of the site a request's path names. Traversal in any spelling
// (dot segments, encoded slashes or dots, backslashes, NUL) is refused
// before the file system is asked, and a symbolic link that leads out of
// the site is refused after.
SiteFile findSiteFile(const std::filesystem::path& root, std::string_view path) {
  if (path.empty() || path.front() != '/') return {Lookup::BadRequest, {}};
  std::string decoded;
  for (std::size_t at = 0; at < path.size(); ++at) {
    if (path[at] != '%') {
      decoded += path[at];
      continue;
    }
    if (at + 2 >= path.size()) return {Lookup::BadRequest, {}};
    const int high = hexValue(path[at + 1]);
    const int low = hexValue(path[at + 2]);
    if (high < 0 || low < 0) return {Lookup::BadRequest, {}};
    decoded += static_cast<char>(high * 16 + low);
    at += 2;
  }
  if (decoded.find('\0') != std::string::npos || decoded.find('\\') != std::string::npos) {
    return {Lookup::BadRequest, {}};
  }
  std::filesystem::path relative;
  std::size_t start = 1;
  while (start <= decoded.size()) {
    std::size_t end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    const std::string_view segment = std::string_view(decoded).substr(start, end - start);
    if (segment == "." || segment == "..") return {Lookup::BadRequest, {}};
    if (!segment.empty()) relative /= std::string(segment);
    start = end + 1;
  }
  if (decoded.back() == '/') relative /= "index.html";
  std::error_code error;
  const std::filesystem::path file = std::filesystem::canonical(root / relative, error);
  if (error) return {Lookup::NotFound, {}};
  // Inside the site: every component of the root leads the file's.
  const auto [root_end, file_at] =
      std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (root_end != root.end()) return {Lookup::NotFound, {}};
  if (!std::filesystem::is_regular_file(file, error)) return {Lookup::NotFound, {}};
  return {Lookup::Found, file};
}

void addCommonHeaders(http::header<false>& header) {
  header.set(http::field::server, "pelsor-server");
  header.set("X-Content-Type-Options", "nosniff");
  header.set("Referrer-Policy", "no-referrer");
}

class WebSocketSession;

}  // namespace

struct HttpServer::State {
  State(asio::io_context& context_in, GameHub& hub_in, GameStore& store_in,
        ServerOptions options_in, Logger log_in)
      : hub(hub_in),
        store(store_in),
        options(std::move(options_in)),
        log(std::move(log_in)),
        context(context_in) {}

  void say(const std::string& line) const {
    if (log) log(line);
  }
  void dispatch(const std::vector<Outgoing>& frames);

  GameHub& hub;
  GameStore& store;
  ServerOptions options;
  Logger log;
  std::filesystem::path site_root;
  asio::io_context& context;
  tcp::acceptor acceptor{context};
  asio::steady_timer presence_timer{context};
  std::unordered_map<ConnectionId, std::weak_ptr<WebSocketSession>> sockets;
  ConnectionId next_connection = 1;
};

namespace {

using State = HttpServer::State;

class WebSocketSession : public std::enable_shared_from_this<WebSocketSession> {
 public:
  WebSocketSession(tcp::socket&& socket, State* state)
      : socket_(std::move(socket)),
        state_(state),
        id_(state_->next_connection++),
        gate_(FloodGate::Clock::now()) {}

  void start(http::request<http::string_body> request) {
    websocket::stream_base::timeout timeout =
        websocket::stream_base::timeout::suggested(beast::role_type::server);
    // A device that has gone without closing (a phone asleep, a lost
    // network) answers no ping and is dropped, so that its seat shows away.
    timeout.idle_timeout = kIdleTimeout;
    timeout.keep_alive_pings = true;
    socket_.set_option(timeout);
    socket_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { addCommonHeaders(response.base()); }));
    socket_.read_message_max(kMaxFrameBytes);
    socket_.async_accept(request, [self = shared_from_this()](ErrorCode_ error) {
      if (error) return;
      self->state_->sockets[self->id_] = self;
      self->read();
    });
  }

  void send(std::string frame) {
    if (finished_) return;
    if (queue_.size() >= kMaxQueuedFrames) {
      state_->say("connection closed: it reads none of its frames");
      close(websocket::close_code::policy_error);
      return;
    }
    queue_.push_back(std::move(frame));
    if (queue_.size() == 1) write();
  }

 private:
  void read() {
    socket_.async_read(buffer_, [self = shared_from_this()](ErrorCode_ error, std::size_t) {
      self->onRead(error);
    });
  }

  void onRead(ErrorCode_ error) {
    if (finished_) return;
    if (error) {
      // Beast has closed with 1009 already.
      if (error == websocket::error::message_too_big) {
        state_->say("connection closed: a frame over 4096 bytes");
      }
      finish();
      return;
    }
    if (!gate_.admit(FloodGate::Clock::now())) {
      state_->say("connection closed: more than 20 frames a second");
      close(websocket::close_code::policy_error);
      return;
    }
    const std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    if (!socket_.got_text()) {
      state_->dispatch(state_->hub.refuse(id_, ErrorCode::BadFrame));
    } else {
      const ParsedFrame parsed = parseClientFrame(text);
      state_->dispatch(parsed.message ? state_->hub.handle(id_, *parsed.message)
                                      : state_->hub.refuse(id_, parsed.error));
    }
    if (!finished_) read();
  }

  void write() {
    socket_.text(true);
    socket_.async_write(asio::buffer(queue_.front()),
                        [self = shared_from_this()](ErrorCode_ error, std::size_t) {
                          if (error) {
                            self->finish();
                            return;
                          }
                          self->queue_.pop_front();
                          if (self->finished_) {
                            self->queue_.clear();
                            if (self->closing_)
                              self->socket_.async_close(*self->closing_, [self](ErrorCode_) {});
                            return;
                          }
                          if (!self->queue_.empty()) self->write();
                        });
  }

  // A close may not overlap a write: one under way closes once it is done.
  void close(websocket::close_code code) {
    finish();
    if (queue_.empty()) {
      socket_.async_close(code, [self = shared_from_this()](ErrorCode_) {});
    } else {
      closing_ = code;
    }
  }

  // Leaves the hub once, whichever way the connection ends.
  void finish() {
    if (finished_) return;
    finished_ = true;
    state_->sockets.erase(id_);
    state_->dispatch(state_->hub.disconnect(id_));
  }

  websocket::stream<beast::tcp_stream> socket_;
  State* state_;
  ConnectionId id_;
  FloodGate gate_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  std::optional<websocket::close_code> closing_;
  bool finished_ = false;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket&& socket, State* state) : stream_(std::move(socket)), state_(state) {}

  void read() {
    parser_.emplace();
    parser_->body_limit(kMaxRequestBody);
    parser_->header_limit(kMaxRequestHeader);
    stream_.expires_after(kRequestTimeout);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](ErrorCode_ error, std::size_t) { self->onRead(error); });
  }

 private:
  void onRead(ErrorCode_ error) {
    if (error) {
      ErrorCode_ ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
      return;
    }
    http::request<http::string_body> request = parser_->release();
    const std::string_view target(request.target().data(), request.target().size());
    const std::string_view path = target.substr(0, target.find('?'));
    if (websocket::is_upgrade(request)) {
      if (path != "/play") return respondText(request, http::status::not_found, "not found\n");
      if (!originAllowed(request)) {
        state_->say("WebSocket refused: its origin is not the server's");
        return respondText(request, http::status::forbidden, "forbidden\n");
      }
      stream_.expires_never();
      std::make_shared<WebSocketSession>(stream_.release_socket(), state_)
          ->start(std::move(request));
      return;
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
      return respondText(request, http::status::method_not_allowed, "method not allowed\n");
    }
    if (path == "/health") {
      const bool healthy = state_->store.healthy();
      if (!healthy) {
        state_->say("health check: the store cannot take a move: " + state_->store.lastError());
      }
      return respondText(request, healthy ? http::status::ok : http::status::service_unavailable,
                         healthy ? "ok" : "unavailable");
    }
    if (path == "/api/about") {
      return respondText(request, http::status::ok, kAboutJson, "application/json");
    }
    if (path == "/play") {
      return respondText(request, http::status::upgrade_required, "a WebSocket only\n");
    }
    const SiteFile file = findSiteFile(state_->site_root, path);
    if (file.lookup == Lookup::BadRequest) {
      return respondText(request, http::status::bad_request, "bad request\n");
    }
    if (file.lookup == Lookup::NotFound) {
      return respondText(request, http::status::not_found, "not found\n");
    }
    respondFile(request, file.path);
  }

  // The page's own origin, under the scheme and the Host it was asked
  // under, or the one the operator named.
  bool originAllowed(const http::request<http::string_body>& request) const {
    const auto origin_field = request.find(http::field::origin);
    if (origin_field == request.end()) return false;
    const std::string_view origin(origin_field->value().data(), origin_field->value().size());
    if (!state_->options.origin.empty() && origin == state_->options.origin) return true;
    const auto host_field = request.find(http::field::host);
    if (host_field == request.end()) return false;
    const std::string host(host_field->value().data(), host_field->value().size());
    return !host.empty() && (origin == "http://" + host || origin == "https://" + host);
  }

  void respondText(const http::request<http::string_body>& request, http::status status,
                   std::string_view body, std::string_view type = "text/plain; charset=utf-8") {
    http::response<http::string_body> response{status, request.version()};
    addCommonHeaders(response.base());
    response.set(http::field::content_type, beastView(type));
    response.set(http::field::cache_control, "no-store");
    if (status == http::status::method_not_allowed) response.set(http::field::allow, "GET, HEAD");
    response.keep_alive(request.keep_alive());
    response.body() = std::string(body);
    response.prepare_payload();
    if (request.method() == http::verb::head) response.body().clear();
    send(std::move(response));
  }

  void respondFile(const http::request<http::string_body>& request,
                   const std::filesystem::path& path) {
    ErrorCode_ error;
    http::file_body::value_type body;
    body.open(path.c_str(), beast::file_mode::scan, error);
    if (error) return respondText(request, http::status::not_found, "not found\n");
    const std::uint64_t size = body.size();
    if (request.method() == http::verb::head) {
      http::response<http::empty_body> response{http::status::ok, request.version()};
      addCommonHeaders(response.base());
      response.set(http::field::content_type, beastView(contentTypeOf(path)));
      response.set(http::field::cache_control, "no-cache");
      response.content_length(size);
      response.keep_alive(request.keep_alive());
      return send(std::move(response));
    }
    http::response<http::file_body> response{std::piecewise_construct,
                                             std::make_tuple(std::move(body)),
                                             std::make_tuple(http::status::ok, request.version())};
    addCommonHeaders(response.base());
    response.set(http::field::content_type, beastView(contentTypeOf(path)));
    response.set(http::field::cache_control, "no-cache");
    response.content_length(size);
    response.keep_alive(request.keep_alive());
    send(std::move(response));
  }

  template <typename Body>
  void send(http::response<Body>&& response) {
    auto held = std::make_shared<http::response<Body>>(std::move(response));
    http::async_write(stream_, *held,
                      [self = shared_from_this(), held](ErrorCode_ error, std::size_t) {
                        if (error || !held->keep_alive()) {
                          ErrorCode_ ignored;
                          self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                          return;
                        }
                        self->read();
                      });
  }

  beast::tcp_stream stream_;
  State* state_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

void refreshPresenceLater(State* state) {
  state->presence_timer.expires_after(kPresencePeriod);
  state->presence_timer.async_wait([state](ErrorCode_ error) {
    if (error) return;
    state->dispatch(state->hub.refreshPresence());
    refreshPresenceLater(state);
  });
}

void accept(State* state) {
  state->acceptor.async_accept([state](ErrorCode_ error, tcp::socket socket) {
    if (error == asio::error::operation_aborted) return;
    if (!error) {
      ErrorCode_ ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<HttpSession>(std::move(socket), state)->read();
    }
    accept(state);
  });
}

}  // namespace

void HttpServer::State::dispatch(const std::vector<Outgoing>& frames) {
  for (const Outgoing& outgoing : frames) {
    const auto found = sockets.find(outgoing.to);
    if (found == sockets.end()) continue;
    if (const std::shared_ptr<WebSocketSession> socket = found->second.lock()) {
      socket->send(outgoing.frame);
    }
  }
}

HttpServer::HttpServer(asio::io_context& context, GameHub& hub, GameStore& store,
                       ServerOptions options, Logger log)
    : state_(std::make_unique<State>(context, hub, store, std::move(options), std::move(log))) {}

void HttpServer::send(const std::vector<Outgoing>& frames) { state_->dispatch(frames); }

HttpServer::~HttpServer() = default;

Listening HttpServer::listen() {
  std::error_code site_error;
  state_->site_root = std::filesystem::canonical(state_->options.site, site_error);
  if (site_error) {
    return {
        false, {}, "site folder " + state_->options.site.string() + ": " + site_error.message()};
  }
  ErrorCode_ error;
  tcp::resolver resolver(state_->context);
  const auto endpoints = resolver.resolve(
      state_->options.host, std::to_string(state_->options.port), tcp::resolver::passive, error);
  if (error || endpoints.empty()) {
    return {false, {}, "cannot resolve " + state_->options.host + ": " + error.message()};
  }
  const tcp::endpoint endpoint = endpoints.begin()->endpoint();
  tcp::acceptor& acceptor = state_->acceptor;
  acceptor.open(endpoint.protocol(), error);
  if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error)
    return {false, {}, "cannot listen on " + state_->options.host + ": " + error.message()};
  const tcp::endpoint bound = acceptor.local_endpoint(error);
  const std::string host = bound.address().is_v6() ? "[" + bound.address().to_string() + "]"
                                                   : bound.address().to_string();
  return {true, "http://" + host + ":" + std::to_string(bound.port()), {}};
}

void HttpServer::run() {
  asio::signal_set signals(state_->context, SIGINT, SIGTERM);
  signals.async_wait([state = state_.get()](ErrorCode_ error, int) {
    if (error) return;
    state->say("stopping");
    ErrorCode_ ignored;
    state->acceptor.close(ignored);
    state->presence_timer.cancel();
    state->context.stop();
  });
  accept(state_.get());
  refreshPresenceLater(state_.get());
  state_->context.run();
}

}  // namespace pelsor::server
