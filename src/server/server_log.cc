#include "server/server_log.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <nlohmann/json.hpp>
#include <utility>

namespace pelsor::server {
namespace {

constexpr std::string_view kHidden = "REDACTED";

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // gmtime_r fills a local struct, so two threads stamping at once do not share the static result
  // of gmtime.
  gmtime_r(&now, &utc);
  char stamp[32];
  // The stamp is 20 characters, which fits the 32-byte buffer with its terminator.
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return stamp;
}

// A JSON string; bytes that are not UTF-8 (a client's text may be
// anything) become U+FFFD rather than an exception.
std::string jsonString(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Returns -1 for a character that is not a hex digit, which decodedLower() takes as "leave the
// percent sign as it is".
int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(digit)));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// A query parameter's name as libpq reads it: percent-decoded; lower-cased
// here to compare.
std::string decodedLower(std::string_view name) {
  std::string decoded;
  for (std::size_t at = 0; at < name.size(); ++at) {
    // A '%' needs two characters after it to decode, so "%5" at the end of a name is copied as
    // written.
    if (name[at] == '%' && at + 2 < name.size()) {
      const int high = hexValue(name[at + 1]);
      const int low = hexValue(name[at + 2]);
      if (high >= 0 && low >= 0) {
        decoded += static_cast<char>(high * 16 + low);
        at += 2;
        continue;
      }
    }
    decoded += name[at];
  }
  // After decoding, "%50assword" becomes "Password" and then "password", which the caller's search
  // finds.
  std::transform(decoded.begin(), decoded.end(), decoded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return decoded;
}

}  // namespace

void ServerLog::write(std::string_view message) {
  if (format_ == LogFormat::Json) {
    // The JSON object is built by hand; every value goes through jsonString(), so a quote or
    // newline in a message cannot end the object early.
    std::string line = R"({"time":")" + utcNow() + R"(","message":)" + jsonString(message);
    if (!address_.empty()) line += R"(,"client":)" + jsonString(address_);
    if (!proxy_.empty()) line += R"(,"proxy":)" + jsonString(proxy_);
    line += '}';
    // std::endl flushes each line, so lines reach the collector as they happen rather than when a
    // buffer fills.
    out_ << line << std::endl;
    return;
  }
  // A line per event: a control character (a newline from a client's
  // text) is written as an escape, so that no one can forge a line.
  std::string line = utcNow() + ' ';
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      constexpr char kHex[] = "0123456789abcdef";
      // A newline becomes the four characters "\x0a", keeping one event on one line.
      line += "\\x";
      line += kHex[byte >> 4];
      line += kHex[byte & 0xf];
    } else {
      line += c;
    }
  }
  if (!address_.empty()) line += " client=" + address_;
  if (!proxy_.empty()) line += " proxy=" + proxy_;
  out_ << line << std::endl;
}

void ServerLog::failure(std::string_view message) {
  // In JSON the failure becomes an ordinary object with the time and any client, not a bare text
  // line.
  if (format_ == LogFormat::Json) return write(message);
  out_ << "pelsor-server: " << message << std::endl;
}

// std::exchange installs the new address and keeps the previous one, so a Client made while
// another lives puts the outer one's address back when it ends.
ServerLog::Client::Client(ServerLog& log, std::string address, std::string proxy)
    : log_(log),
      address_before_(std::exchange(log.address_, std::move(address))),
      proxy_before_(std::exchange(log.proxy_, std::move(proxy))) {}

ServerLog::Client::~Client() {
  log_.address_ = std::move(address_before_);
  log_.proxy_ = std::move(proxy_before_);
}

std::string redactDatabase(std::string_view database) {
  const std::size_t scheme_end = database.find("://");
  // Any other scheme, or a plain path, is returned unchanged.
  if (scheme_end == std::string_view::npos ||
      !(database.starts_with("postgresql://") || database.starts_with("postgres://"))) {
    return std::string(database);
  }
  const std::size_t authority = scheme_end + 3;
  // The user information ends at the last '@' before the query: a password
  // written with '@', '/' or '#' unencoded (a URI libpq would refuse, but
  // an operator may still type) is hidden whole, not up to its first one.
  const std::size_t first_query = database.find('?', authority);
  // The '@' is searched for only before the first '?', so an '@' in a query value is not taken for
  // the end of the user information.
  const std::size_t at = database.substr(0, first_query).rfind('@');
  // Without an '@' in the authority there is no user information, and the hosts start straight
  // after "://".
  const std::size_t host = at == std::string_view::npos || at < authority ? authority : at + 1;
  const std::size_t query = database.find('?', host);
  const std::size_t fragment = database.find('#', host);
  // The hosts end at the first of '/', '?' or '#' after them; with none the rest of the URI is the
  // hosts.
  const std::size_t authority_end = std::min({database.find('/', host), query, fragment});
  std::string out(database.substr(0, authority));
  // user:password@host: the user stays, the password goes.
  std::string_view hosts =
      database.substr(host, authority_end == std::string_view::npos ? std::string_view::npos
                                                                    : authority_end - host);
  if (host != authority) {
    // The user information runs from "://" up to the '@'; only what follows its first ':' is
    // hidden, so a password containing ':' is hidden whole.
    const std::string_view user_info = database.substr(authority, host - 1 - authority);
    const std::size_t colon = user_info.find(':');
    out += colon == std::string_view::npos
               ? std::string(user_info)
               : std::string(user_info.substr(0, colon)) + ':' + std::string(kHidden);
    out += '@';
  }
  out += hosts;
  if (authority_end == std::string_view::npos) return out;
  if (query == std::string_view::npos) {
    out += database.substr(authority_end);
    return out;
  }
  out += database.substr(authority_end, query + 1 - authority_end);
  const std::string_view parameters = database.substr(
      query + 1, fragment == std::string_view::npos || fragment < query ? std::string_view::npos
                                                                        : fragment - query - 1);
  std::size_t start = 0;
  // The `<=` keeps an empty last parameter, so "?a=1&" and a bare "?" come out as they went in.
  while (start <= parameters.size()) {
    std::size_t end = parameters.find('&', start);
    if (end == std::string_view::npos) end = parameters.size();
    const std::string_view parameter = parameters.substr(start, end - start);
    const std::size_t equals = parameter.find('=');
    const std::string_view name = parameter.substr(0, equals);
    // A parameter without '=' has no value to hide and is copied whole.
    if (equals != std::string_view::npos &&
        decodedLower(name).find("password") != std::string::npos) {
      out += std::string(name) + '=' + std::string(kHidden);
    } else {
      out += parameter;
    }
    if (end < parameters.size()) out += '&';
    start = end + 1;
  }
  // A '#' before the query was already copied as part of the path above; only one after the query
  // is appended here.
  if (fragment != std::string_view::npos && fragment > query) out += database.substr(fragment);
  return out;
}

}  // namespace pelsor::server
