#include "server/http_server.h"

#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/version.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <cerrno>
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
#include "server/server_log.h"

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
// How long the opening and the closing handshakes may take.
constexpr std::chrono::seconds kCloseHandshakeTimeout{5};
constexpr std::chrono::minutes kRepeatedLinesEvery{1};
// How often the hub says again which seats have a device here: another
// server forgets them after three times this without a word.
constexpr std::chrono::seconds kPresencePeriod{5};
// The request line (method, target, version) beyond which a request is
// answered 414; the headers beyond kMaxRequestHeader, 431.
constexpr std::size_t kMaxRequestLine = 4 * 1024;
// A connection refused mid-request is read on, up to this much and this
// long, after the answer, so that closing it does not reset the answer
// away before the client has read it.
constexpr std::size_t kMaxLingerBytes = 1024 * 1024;
constexpr std::chrono::seconds kLingerTime{5};
// Out of descriptors, the listener waits this long, doubling up to the
// longest, rather than spin on a connection it cannot take.
constexpr std::chrono::milliseconds kFirstAcceptPause{50};
constexpr std::chrono::milliseconds kLongestAcceptPause{1000};
// How often abandoned games are looked for, and how many go at a time
// (the event loop waits meanwhile); a full batch looks again at once.
constexpr std::chrono::hours kSweepPeriod{1};
constexpr std::chrono::seconds kFirstSweep{5};
constexpr std::size_t kSweepBatch = 1000;
// How often a stopping server looks whether its WebSockets have closed.
constexpr std::chrono::milliseconds kDrainPoll{50};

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

// Who a connection is from: the client as the log names it, the key its
// limits are counted under, and the proxy it came through, if trusted.
struct Client {
  std::string address;
  std::string key;
  std::string proxy;
};

// The key an address's limits are counted under: an IPv4 address, or the
// /64 of an IPv6 one, which one household or one host is given whole.
std::string limitKey(const asio::ip::address& address) {
  if (address.is_v6()) {
    const asio::ip::address_v6 v6 = address.to_v6();
    if (v6.is_v4_mapped()) {
      return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
    }
    asio::ip::address_v6::bytes_type bytes = v6.to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return asio::ip::address_v6(bytes).to_string() + "/64";
  }
  return address.to_string();
}

std::string addressText(const asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
  }
  return address.to_string();
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Whether the system ran out of something a connection needs: the
// listener waits instead of retrying at once.
bool outOfResources(const ErrorCode_& error) {
  if (error.category() != boost::system::system_category()) return false;
  const int value = error.value();
  return value == EMFILE || value == ENFILE || value == ENOBUFS || value == ENOMEM;
}

std::string openFilesLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return "unknown";
  return std::to_string(limit.rlim_cur);
}

}  // namespace

struct HttpServer::State {
  State(asio::io_context& context_in, GameHub& hub_in, GameStore& store_in,
        ServerOptions options_in, ServerLog& log_in)
      : hub(hub_in),
        store(store_in),
        options(std::move(options_in)),
        log(log_in),
        limits(std::make_shared<AddressLimits>(options.limits)),
        context(context_in) {}

  void say(const std::string& line) const { log.write(line); }
  // A line that may come again and again (a balancer's probe every second
  // through an outage, a page on a foreign site retrying): said at once,
  // then at most once a minute with how many were left unsaid, and at
  // once again when it says something else.
  struct Repeated {
    std::optional<std::chrono::steady_clock::time_point> said_at;
    std::string said;
    std::size_t unsaid = 0;
  };
  // `about` tells apart what the line alone does not (the client's address).
  void sayRarely(Repeated& repeated, const std::string& line, const std::string& about = {}) const {
    const auto now = std::chrono::steady_clock::now();
    const std::string said = line + '\n' + about;
    if (repeated.said_at && now - *repeated.said_at < kRepeatedLinesEvery &&
        said == repeated.said) {
      ++repeated.unsaid;
      return;
    }
    say(repeated.unsaid == 0 || said != repeated.said
            ? line
            : line + " (and " + std::to_string(repeated.unsaid) + " times since it was last said)");
    repeated = {now, said, 0};
  }
  void dispatch(const std::vector<Outgoing>& frames);
  // The log's line when an address first passes its connection limit.
  void sayConnectionsRefused() const {
    say("connections refused: " + std::to_string(limits->settings().connections) +
        " open from one address (--max-connections-per-address)");
  }

  GameHub& hub;
  GameStore& store;
  ServerOptions options;
  ServerLog& log;
  // Shared with the connections' slots, which may outlive the server.
  std::shared_ptr<AddressLimits> limits;
  std::filesystem::path site_root;
  asio::io_context& context;
  tcp::acceptor acceptor{context};
  asio::steady_timer presence_timer{context};
  asio::steady_timer accept_timer{context};
  asio::steady_timer sweep_timer{context};
  asio::steady_timer drain_timer{context};
  std::chrono::milliseconds accept_pause{0};
  std::size_t accept_failures = 0;
  bool stopping = false;
  Repeated unhealthy;
  Repeated foreign_origin;
  std::unordered_map<ConnectionId, std::weak_ptr<WebSocketSession>> sockets;
  std::vector<std::weak_ptr<WebSocketSession>> draining;
  ConnectionId next_connection = 1;
};

namespace {

using State = HttpServer::State;

class WebSocketSession : public std::enable_shared_from_this<WebSocketSession> {
 public:
  WebSocketSession(tcp::socket&& socket, State* state, Client client,
                   std::unique_ptr<AddressLimits::Slot> slot)
      : socket_(std::move(socket)),
        state_(state),
        id_(state_->next_connection++),
        client_(std::move(client)),
        slot_(std::move(slot)),
        gate_(FloodGate::Clock::now()) {}

  void start(http::request<http::string_body> request) {
    websocket::stream_base::timeout timeout =
        websocket::stream_base::timeout::suggested(beast::role_type::server);
    // A device that has gone without closing (a phone asleep, a lost
    // network) answers no ping and is dropped, so that its seat shows away.
    timeout.idle_timeout = kIdleTimeout;
    timeout.keep_alive_pings = true;
    // A client that does not answer a close frame (the server stopping)
    // is cut then, rather than holding the stop for the whole drain.
    timeout.handshake_timeout = kCloseHandshakeTimeout;
    socket_.set_option(timeout);
    socket_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { addCommonHeaders(response.base()); }));
    socket_.read_message_max(kMaxFrameBytes);
    socket_.async_accept(request, [self = shared_from_this()](ErrorCode_ error) {
      if (error) return;
      if (self->state_->stopping) {
        self->restart();
        return;
      }
      self->state_->sockets[self->id_] = self;
      self->read();
    });
  }

  void send(std::string frame) {
    if (finished_) return;
    // Everything not yet taken by the client counts, the frame being
    // written too; a frame larger than the cap goes only to a client that
    // has taken all before it (a long game's record, say).
    const std::size_t cap = state_->options.max_queued_bytes;
    if (cap != 0 && !queue_.empty() && queued_bytes_ + frame.size() > cap) {
      say("connection closed: it reads none of its frames (" +
          std::to_string(queued_bytes_ + frame.size()) +
          " bytes waiting, --max-queued-bytes=" + std::to_string(cap) + ")");
      drop();
      return;
    }
    queued_bytes_ += frame.size();
    queue_.push_back(std::move(frame));
    if (queue_.size() == 1) write();
  }

  // The server is stopping: the page is told to come back (to this server
  // restarted, or to another behind the balancer).
  void restart() {
    if (closed_) return;
    finish();
    closeWith(websocket::close_reason(websocket::close_code::service_restart,
                                      "the server is restarting"));
  }

 private:
  void say(const std::string& line) const {
    const ServerLog::Client scope(state_->log, client_.address, client_.proxy);
    state_->say(line);
  }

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
        say("connection closed: a frame over 4096 bytes");
      }
      finish();
      return;
    }
    if (!gate_.admit(FloodGate::Clock::now())) {
      say("connection closed: more than 20 frames a second");
      close(websocket::close_code::policy_error);
      return;
    }
    const std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    {
      // What the hub logs while it handles the frame names this client.
      const ServerLog::Client scope(state_->log, client_.address, client_.proxy);
      if (!socket_.got_text()) {
        state_->dispatch(state_->hub.refuse(id_, ErrorCode::BadFrame));
      } else {
        const ParsedFrame parsed = parseClientFrame(text);
        state_->dispatch(parsed.message ? handle(*parsed.message)
                                        : state_->hub.refuse(id_, parsed.error));
      }
    }
    if (!finished_) read();
  }

  // The hub's answer to a frame, within the client's address's limits.
  std::vector<Outgoing> handle(const ClientMessage& message) {
    AddressLimits& limits = *state_->limits;
    const auto now = FloodGate::Clock::now();
    if (std::holds_alternative<CreateMessage>(message)) {
      const std::optional<Outgoing> refused =
          refusal(limits.admitGame(client_.key, now),
                  "games refused: more than " + std::to_string(limits.settings().games_per_minute) +
                      " made in a minute from one address (--max-games-per-address)",
                  "too many games made; try again later");
      if (refused) return {*refused};
      return state_->hub.handle(id_, message);
    }
    if (!std::holds_alternative<ResumeMessage>(message)) return state_->hub.handle(id_, message);
    const std::optional<Outgoing> refused = refusal(
        limits.mayTrySecret(client_.key, now),
        "secrets refused: more than " + std::to_string(limits.settings().secrets_per_minute) +
            " wrong in a minute from one address (--max-bad-secrets-per-address)",
        "too many wrong secrets; try again later");
    if (refused) return {*refused};
    std::vector<Outgoing> out = state_->hub.handle(id_, message);
    // Only a miss counts: a club behind one address resumes all it likes.
    const std::string missed = errorFrame(ErrorCode::BadSecret, "the secret does not match");
    for (const Outgoing& outgoing : out) {
      if (outgoing.to == id_ && outgoing.frame == missed) limits.secretFailed(client_.key, now);
    }
    return out;
  }

  // A flood gate's verdict passed on: the log told once, when the address
  // passes its limit (`logged`); the client at each refusal (`answer`).
  std::optional<Outgoing> refusal(const Verdict& verdict, const std::string& logged,
                                  const char* answer) const {
    if (verdict.report) state_->say(logged);
    if (verdict.allowed) return std::nullopt;
    return Outgoing{id_, errorFrame(ErrorCode::TooMany, answer)};
  }

  void write() {
    socket_.text(true);
    socket_.async_write(asio::buffer(queue_.front()),
                        [self = shared_from_this()](ErrorCode_ error, std::size_t) {
                          if (error) {
                            self->finish();
                            return;
                          }
                          self->queued_bytes_ -= self->queue_.front().size();
                          self->queue_.pop_front();
                          if (self->finished_) {
                            self->queue_.clear();
                            self->queued_bytes_ = 0;
                            if (self->closing_) self->closeNow(*self->closing_);
                            return;
                          }
                          if (!self->queue_.empty()) self->write();
                        });
  }

  // A close may not overlap a write: one under way closes once it is done.
  void close(websocket::close_code code) { closeWith(code); }
  void closeWith(const websocket::close_reason& reason) {
    finish();
    if (queue_.empty()) {
      closeNow(reason);
    } else {
      closing_ = reason;
    }
  }
  void closeNow(const websocket::close_reason& reason) {
    if (closed_) return;
    closed_ = true;
    socket_.async_close(reason, [self = shared_from_this()](ErrorCode_) {});
  }

  // A client that reads nothing would never take a close frame either: its
  // connection is cut, and nothing more is kept for it.
  void drop() {
    finish();
    closed_ = true;
    if (queue_.size() > 1) queue_.erase(std::next(queue_.begin()), queue_.end());
    ErrorCode_ ignored;
    beast::get_lowest_layer(socket_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(socket_).close();
  }

  // Leaves the hub once, whichever way the connection ends.
  void finish() {
    if (finished_) return;
    finished_ = true;
    state_->sockets.erase(id_);
    const ServerLog::Client scope(state_->log, client_.address, client_.proxy);
    state_->dispatch(state_->hub.disconnect(id_));
  }

  websocket::stream<beast::tcp_stream> socket_;
  State* state_;
  ConnectionId id_;
  Client client_;
  std::unique_ptr<AddressLimits::Slot> slot_;
  FloodGate gate_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  std::size_t queued_bytes_ = 0;
  std::optional<websocket::close_reason> closing_;
  bool finished_ = false;
  bool closed_ = false;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket&& socket, State* state, Client peer,
              std::unique_ptr<AddressLimits::Slot> slot, bool trusted)
      : stream_(std::move(socket)),
        state_(state),
        peer_(std::move(peer)),
        slot_(std::move(slot)),
        trusted_(trusted) {}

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
    if (error) return refuseUnread(error);
    http::request<http::string_body> request = parser_->release();
    const Client client = clientOf(request);
    const ServerLog::Client scope(state_->log, client.address, client.proxy);
    const std::string_view target(request.target().data(), request.target().size());
    const std::string_view path = target.substr(0, target.find('?'));
    if (target.size() > kMaxRequestLine) {
      return respondError(request.version(), http::status::uri_too_long, "URI too long\n");
    }
    // Chunked is the one coding Beast reads; a body in any other could not
    // be told from the next request.
    if (const auto coding = request.find(http::field::transfer_encoding);
        coding != request.end() &&
        !equalIgnoringCase(trimmed({coding->value().data(), coding->value().size()}), "chunked")) {
      return respondError(request.version(), http::status::not_implemented,
                          "transfer coding not implemented\n");
    }
    if (websocket::is_upgrade(request)) {
      if (path != "/play") return respondText(request, http::status::not_found, "not found\n");
      if (!originAllowed(request)) {
        state_->sayRarely(state_->foreign_origin,
                          "WebSocket refused: its origin is not the server's", client.key);
        return respondText(request, http::status::forbidden, "forbidden\n");
      }
      if (state_->stopping) {
        return respondText(request, http::status::service_unavailable, "restarting\n");
      }
      std::unique_ptr<AddressLimits::Slot> slot = std::move(slot_);
      if (!slot) {
        // Through a trusted proxy: the client it names is counted.
        AddressLimits::Opened opened =
            state_->limits->openConnection(client.key, FloodGate::Clock::now());
        if (opened.report) state_->sayConnectionsRefused();
        if (!opened.slot) {
          return respondText(request, http::status::too_many_requests, "too many connections\n");
        }
        slot = std::move(opened.slot);
      }
      stream_.expires_never();
      std::make_shared<WebSocketSession>(stream_.release_socket(), state_, client, std::move(slot))
          ->start(std::move(request));
      return;
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
      return respondText(request, http::status::method_not_allowed, "method not allowed\n");
    }
    if (path == "/health") {
      const bool healthy = state_->store.healthy();
      if (!healthy) {
        state_->sayRarely(state_->unhealthy, "health check: the store cannot take a move: " +
                                                 state_->store.lastError());
      } else if (state_->unhealthy.said_at) {
        state_->say("health check: the store takes moves again");
        state_->unhealthy = {};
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

  // A request that could not be read whole: answered where it was too big
  // or malformed, so that the client learns why; dropped where the client
  // went or said nothing.
  void refuseUnread(const ErrorCode_& error) {
    const ServerLog::Client scope(state_->log, peer_.address, peer_.proxy);
    if (error == http::error::header_limit) {
      // The request line is the first of the header, parsed once whole:
      // when it has not ended by the header's limit, or is over its own,
      // the target is at fault; else the fields are.
      const std::size_t target = parser_->get().target().size();
      const bool long_line = target == 0 || target > kMaxRequestLine;
      return respondError(
          11,
          long_line ? http::status::uri_too_long : http::status::request_header_fields_too_large,
          long_line ? "URI too long\n" : "request header fields too large\n");
    }
    if (error == http::error::body_limit) {
      return respondError(11, http::status::payload_too_large, "payload too large\n");
    }
    if (error.category() == http::make_error_code(http::error::bad_target).category() &&
        error != http::error::end_of_stream && error != http::error::partial_message) {
      return respondError(11, http::status::bad_request, "bad request\n");
    }
    ErrorCode_ ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  }

  // The client of a request: the peer, or the address a trusted proxy
  // names last in X-Forwarded-For (the one it saw; earlier ones are the
  // client's word).
  Client clientOf(const http::request<http::string_body>& request) const {
    if (!trusted_) return peer_;
    const auto forwarded = request.find("X-Forwarded-For");
    if (forwarded == request.end()) return peer_;
    std::string_view list(forwarded->value().data(), forwarded->value().size());
    const std::size_t comma = list.rfind(',');
    if (comma != std::string_view::npos) list = list.substr(comma + 1);
    ErrorCode_ invalid;
    const asio::ip::address address = asio::ip::make_address(std::string(trimmed(list)), invalid);
    if (invalid) return peer_;
    return {addressText(address), limitKey(address), peer_.address};
  }

  // The one origin named with --origin; without it, the page's own origin,
  // under the scheme and the Host it was asked under.
  bool originAllowed(const http::request<http::string_body>& request) const {
    const auto origin_field = request.find(http::field::origin);
    if (origin_field == request.end()) return false;
    const std::string_view origin(origin_field->value().data(), origin_field->value().size());
    if (!state_->options.origin.empty()) return equalIgnoringCase(origin, state_->options.origin);
    const auto host_field = request.find(http::field::host);
    if (host_field == request.end()) return false;
    const std::string host(host_field->value().data(), host_field->value().size());
    return !host.empty() && (origin == "http://" + host || origin == "https://" + host);
  }

  // An error that ends the connection: what follows the request cannot be
  // trusted to be the next one.
  void respondError(unsigned version, http::status status, std::string_view body) {
    http::response<http::string_body> response{status, version};
    addCommonHeaders(response.base());
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.set(http::field::cache_control, "no-store");
    response.keep_alive(false);
    response.body() = std::string(body);
    response.prepare_payload();
    send(std::move(response));
  }

  void respondText(const http::request<http::string_body>& request, http::status status,
                   std::string_view body, std::string_view type = "text/plain; charset=utf-8") {
    http::response<http::string_body> response{status, request.version()};
    addCommonHeaders(response.base());
    response.set(http::field::content_type, beastView(type));
    response.set(http::field::cache_control, "no-store");
    if (status == http::status::method_not_allowed) response.set(http::field::allow, "GET, HEAD");
    response.keep_alive(request.keep_alive() && !state_->stopping);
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
    stream_.expires_after(kRequestTimeout);
    http::async_write(stream_, *held,
                      [self = shared_from_this(), held](ErrorCode_ error, std::size_t) {
                        if (error) {
                          ErrorCode_ ignored;
                          self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
                          return;
                        }
                        if (!held->keep_alive()) return self->linger();
                        self->read();
                      });
  }

  // Done sending: the rest of what the client sends is read and thrown
  // away for a while, since closing with it unread would reset the
  // connection and could lose the answer on its way.
  void linger() {
    ErrorCode_ ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kLingerTime);
    buffer_.consume(buffer_.size());
    lingerRead();
  }
  void lingerRead() {
    if (lingered_ > kMaxLingerBytes) return;
    stream_.async_read_some(buffer_.prepare(16 * 1024),
                            [self = shared_from_this()](ErrorCode_ error, std::size_t bytes) {
                              if (error) return;
                              self->lingered_ += bytes;
                              self->lingerRead();
                            });
  }

  beast::tcp_stream stream_;
  State* state_;
  Client peer_;
  std::unique_ptr<AddressLimits::Slot> slot_;  // none from a trusted proxy
  bool trusted_;
  std::size_t lingered_ = 0;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

void refreshPresenceLater(State* state) {
  state->presence_timer.expires_after(kPresencePeriod);
  state->presence_timer.async_wait([state](ErrorCode_ error) {
    if (error) return;
    state->dispatch(state->hub.refreshPresence());
    state->limits->prune(FloodGate::Clock::now());
    refreshPresenceLater(state);
  });
}

std::string durationText(std::chrono::seconds duration) {
  const auto count = duration.count();
  if (count % 86400 == 0) return std::to_string(count / 86400) + "d";
  if (count % 3600 == 0) return std::to_string(count / 3600) + "h";
  if (count % 60 == 0) return std::to_string(count / 60) + "m";
  return std::to_string(count) + "s";
}

void sweepLater(State* state, std::chrono::steady_clock::duration after) {
  if (state->options.abandon_after.count() <= 0) return;
  state->sweep_timer.expires_after(after);
  state->sweep_timer.async_wait([state](ErrorCode_ error) {
    if (error) return;
    const std::optional<std::size_t> removed =
        state->store.removeIdleGames(state->options.abandon_after, kSweepBatch);
    if (!removed) {
      state->say("store failed removing abandoned games: " + state->store.lastError());
    } else if (*removed > 0) {
      state->say("removed " + std::to_string(*removed) + " abandoned games (no change for " +
                 durationText(state->options.abandon_after) + ", --abandon-after)");
    }
    sweepLater(state, removed && *removed == kSweepBatch ? std::chrono::steady_clock::duration{}
                                                         : kSweepPeriod);
  });
}

bool trustedPeer(const State* state, const asio::ip::address& peer) {
  const std::string text = addressText(peer);
  const std::vector<std::string>& trusted = state->options.trusted_proxies;
  return std::find(trusted.begin(), trusted.end(), text) != trusted.end();
}

void accept(State* state);

// Out of descriptors (or memory): the connection waits in the backlog
// while the listener pauses, rather than being retried at once for ever.
void pauseAccepting(State* state, const ErrorCode_& error) {
  if (state->accept_failures++ == 0) {
    state->say("cannot accept connections: " + error.message() + " (open files limit " +
               openFilesLimit() + "; raise LimitNOFILE= in the unit); pausing");
  }
  state->accept_pause =
      std::min(kLongestAcceptPause,
               state->accept_pause.count() == 0 ? kFirstAcceptPause : state->accept_pause * 2);
  state->accept_timer.expires_after(state->accept_pause);
  state->accept_timer.async_wait([state](ErrorCode_ timer_error) {
    if (!timer_error) accept(state);
  });
}

void accept(State* state) {
  state->acceptor.async_accept([state](ErrorCode_ error, tcp::socket socket) {
    if (error == asio::error::operation_aborted || state->stopping) return;
    if (error) {
      if (outOfResources(error)) return pauseAccepting(state, error);
      return accept(state);
    }
    if (state->accept_failures > 0) {
      state->say("accepting connections again, after " + std::to_string(state->accept_failures) +
                 " refused by the system");
      state->accept_failures = 0;
    }
    state->accept_pause = {};
    ErrorCode_ unknown;
    const tcp::endpoint peer = socket.remote_endpoint(unknown);
    if (!unknown) {
      Client client{addressText(peer.address()), limitKey(peer.address()), {}};
      const bool trusted = trustedPeer(state, peer.address());
      std::unique_ptr<AddressLimits::Slot> slot;
      if (!trusted) {
        AddressLimits::Opened opened =
            state->limits->openConnection(client.key, FloodGate::Clock::now());
        if (opened.report) {
          const ServerLog::Client scope(state->log, client.address);
          state->sayConnectionsRefused();
        }
        slot = std::move(opened.slot);
      }
      // A refused connection closes here, its descriptor freed at once.
      if (trusted || slot) {
        // Each frame goes out as written: a move's acknowledgement is small,
        // and waiting to fill a packet would delay it.
        ErrorCode_ ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<HttpSession>(std::move(socket), state, std::move(client), std::move(slot),
                                      trusted)
            ->read();
      }
    }
    accept(state);
  });
}

// Stops once every WebSocket has closed, or at the drain's end.
void waitForDrain(State* state, std::chrono::steady_clock::time_point deadline) {
  auto& draining = state->draining;
  draining.erase(std::remove_if(draining.begin(), draining.end(),
                                [](const auto& socket) { return socket.expired(); }),
                 draining.end());
  if (draining.empty() || std::chrono::steady_clock::now() >= deadline) {
    if (!draining.empty()) {
      state->say("stopping without waiting longer for " + std::to_string(draining.size()) +
                 " connections to close");
    }
    state->context.stop();
    return;
  }
  state->drain_timer.expires_after(kDrainPoll);
  state->drain_timer.async_wait([state, deadline](ErrorCode_ error) {
    if (!error) waitForDrain(state, deadline);
  });
}

// The event loop is single-threaded, so no store call is under way here:
// every move acknowledged is stored, and none is taken from now on.
void beginStop(State* state) {
  state->stopping = true;
  ErrorCode_ ignored;
  state->acceptor.close(ignored);
  state->presence_timer.cancel();
  state->accept_timer.cancel();
  state->sweep_timer.cancel();
  for (const auto& [id, socket] : state->sockets) state->draining.push_back(socket);
  state->say("stopping: closing " + std::to_string(state->draining.size()) +
             " WebSockets with 1012 (service restart)");
  for (const auto& socket : std::vector(state->draining)) {
    if (const std::shared_ptr<WebSocketSession> session = socket.lock()) session->restart();
  }
  waitForDrain(state, std::chrono::steady_clock::now() + HttpServer::kDrainTime);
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
                       ServerOptions options, ServerLog& log)
    : state_(std::make_unique<State>(context, hub, store, std::move(options), log)) {}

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
    if (!error) beginStop(state);
  });
  accept(state_.get());
  refreshPresenceLater(state_.get());
  sweepLater(state_.get(), kFirstSweep);
  state_->context.run();
}

}  // namespace pelsor::server
